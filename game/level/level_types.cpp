// Registration of the level behaviours and the gameplay camera.
#include "game/level/level_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/level/parent_pos_parent.h"
#include "game/level/rescue_helicopter.h"

namespace game {

void RegisterLevelTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<LevelController>("LevelController");
    behaviours.Register<ParentPosParent>("ParentPosParent");
    behaviours.Register<GameplayCamera>("GameplayCamera");
    behaviours.Register<RescueHelicopter>("RescueHelicopter");
}

} // namespace game
