// Registration of the level behaviours.
#include "game/level/level_types.h"

#include "game/level/level_controller.h"
#include "game/level/parent_pos_parent.h"

namespace game {

void RegisterLevelBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<LevelController>("LevelController");
    registry.Register<ParentPosParent>("ParentPosParent");
}

} // namespace game
