#pragma once
// Makes the level behaviours and the gameplay camera known to content files by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers LevelController, ParentPosParent, GameplayCamera.
void RegisterLevelTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
