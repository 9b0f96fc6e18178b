#pragma once
// Makes the game flow known to content files by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers GameCore.
void RegisterFlowTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
