#pragma once
// Makes the level behaviours known to content files by their class names.

#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers LevelController and ParentPosParent.
void RegisterLevelBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
