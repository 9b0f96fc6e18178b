// The full list of content types.
#include "game/content_types.h"

#include "engine/anim/animation_types.h"
#include "engine/audio/audio_types.h"
#include "engine/entities/conversion/entity_conversion.h"
#include "engine/physics/physics_types.h"
#include "engine/render_data/render_data_types.h"
#include "engine/ui/ui_types.h"
#include "game/ads/advert_behaviours.h"
#include "game/analytics/analytics_behaviours.h"
#include "game/characters/character_behaviours.h"
#include "game/core/core_types.h"
#include "game/level/level_types.h"
#include "game/ui/ui_setup.h"
#include "game/voxel/voxel_setup.h"
#include "game/weapons/weapon_behaviours.h"

namespace game {

void RegisterAllContentTypes(engine::ContentTypes& types) {
    auto& behaviours = types.behaviours;
    auto& assets = types.assets;
    // engine
    engine::RegisterAnimationTypes(behaviours, assets);
    engine::RegisterAudioTypes(behaviours, assets);
    engine::RegisterPhysicsTypes(behaviours);
    engine::RegisterRenderDataTypes(behaviours, assets);
    engine::RegisterUiTypes(behaviours, assets);
    engine::RegisterEntityConversionTypes(behaviours);
    // game
    RegisterCoreTypes(behaviours, assets);
    RegisterLevelBehaviours(behaviours);
    RegisterCharacterBehaviours(behaviours);
    RegisterWeaponBehaviours(behaviours);
    RegisterUiBehaviours(behaviours);
    RegisterVoxelBehaviours(behaviours);
    RegisterVoxelAssets(assets);
    RegisterAdvertBehaviours(behaviours);
    RegisterAdvertAssets(assets);
    RegisterAnalyticsBehaviours(behaviours);
}

engine::ContentTypes AllContentTypes() {
    engine::ContentTypes types;
    RegisterAllContentTypes(types);
    return types;
}

} // namespace game
