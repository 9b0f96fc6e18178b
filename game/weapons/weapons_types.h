#pragma once
// Makes the weapon, explosive and effect behaviours and the vital-spot marker known to content
// files by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers WeaponLogic, WeaponDouble, TNTGrenade, TNTLogic, DestroyMe, JustRotate, TimedRemoval,
/// DeathBlow.
void RegisterWeaponsTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
