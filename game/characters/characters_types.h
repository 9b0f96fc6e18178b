#pragma once
// Makes the character behaviours known to content files by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers Human, Enemy, KillZone, Hostage, Player, ThrowGun.
void RegisterCharactersTypes(engine::BehaviourRegistry& behaviours,
                             engine::AssetTypeRegistry& assets);

} // namespace game
