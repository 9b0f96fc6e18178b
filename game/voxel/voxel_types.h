#pragma once
// Makes the voxel explosion's authoring behaviours and cube models known to content files by their
// class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers ExplosionAuthoring, ExplosionPrefabRefAuthoring, ExplosionPrefabRefAuthoringBug,
/// ExplosionTest, VoxelModelAuthoring, VoxelWorldSetup, VoxelModel.
void RegisterVoxelTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
