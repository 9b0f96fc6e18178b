#pragma once
// Makes the character behaviours known to content files by their class names.

#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers Human, DeathBlow, Enemy, KillZone, Hostage, Player and ThrowGun.
void RegisterCharacterBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
