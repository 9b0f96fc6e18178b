// The full list of content types.
#include "game/content_types.h"

#include "engine/anim/animation_types.h"
#include "engine/audio/audio_types.h"
#include "engine/entities/conversion/entity_conversion.h"
#include "engine/physics/physics_types.h"
#include "engine/render_data/render_data_types.h"
#include "engine/ui/ui_types.h"
#include "game/ads/ads_types.h"
#include "game/analytics/analytics_types.h"
#include "game/characters/characters_types.h"
#include "game/flow/flow_types.h"
#include "game/level/level_types.h"
#include "game/records/records_types.h"
#include "game/save/save_types.h"
#include "game/ui/ui_types.h"
#include "game/voxel/voxel_types.h"
#include "game/weapons/weapons_types.h"

namespace game {

// Fills the behaviour and asset registries by calling each module's own registration in turn, the
// engine's first and then the game's from the records up to the flow. AllContentTypes runs this
// same list over a fresh ContentTypes and returns it, so a module added here reaches both entry
// points.
void RegisterAllContentTypes(engine::ContentTypes& types) {
    auto& behaviours = types.behaviours;
    auto& assets = types.assets;
    // engine
    engine::RegisterAnimationTypes(behaviours, assets);
    engine::RegisterAudioTypes(behaviours, assets);
    // Physics, like entity conversion below, is handed the behaviour registry alone and so adds no
    // asset types.
    engine::RegisterPhysicsTypes(behaviours);
    engine::RegisterRenderDataTypes(behaviours, assets);
    engine::RegisterUiTypes(behaviours, assets);
    engine::RegisterEntityConversionTypes(behaviours);
    // game, bottom layer first
    game::RegisterRecordsTypes(behaviours, assets);
    game::RegisterVoxelTypes(behaviours, assets);
    game::RegisterAnalyticsTypes(behaviours, assets);
    game::RegisterWeaponsTypes(behaviours, assets);
    game::RegisterCharactersTypes(behaviours, assets);
    game::RegisterLevelTypes(behaviours, assets);
    game::RegisterAdsTypes(behaviours, assets);
    game::RegisterUiTypes(behaviours, assets);
    game::RegisterSaveTypes(behaviours, assets);
    game::RegisterFlowTypes(behaviours, assets);
}

engine::ContentTypes AllContentTypes() {
    // Starts from whatever a default ContentTypes holds; the list above only adds to it.
    engine::ContentTypes types;
    RegisterAllContentTypes(types);
    return types;
}

} // namespace game
