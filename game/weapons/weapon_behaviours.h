#pragma once
// Makes the weapon and explosive behaviours known to content files by their class names.

#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers WeaponLogic, WeaponDouble, TNTGrenade, TNTLogic, DestroyMe, JustRotate and the
/// effects' TimedRemoval.
void RegisterWeaponBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
