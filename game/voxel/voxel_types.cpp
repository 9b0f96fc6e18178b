// Registration of the voxel explosion's authoring behaviours and cube models.
#include "game/voxel/voxel_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/voxel/explosion_authoring.h"
#include "game/voxel/explosion_test.h"
#include "game/voxel/voxel_model.h"
#include "game/voxel/voxel_setup.h"

namespace game {

// Ties C++ types to text names in two registries: six scene behaviours go into the behaviour
// registry, and VoxelModel goes into the asset registry together with CheckVoxelModel. The strings
// are independent of the type names, so renaming a class leaves its registered name as it was.
void RegisterVoxelTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    behaviours.Register<ExplosionAuthoring>("ExplosionAuthoring");
    behaviours.Register<ExplosionPrefabRefAuthoring>("ExplosionPrefabRefAuthoring");
    behaviours.Register<ExplosionPrefabRefAuthoringBug>("ExplosionPrefabRefAuthoringBug");
    behaviours.Register<ExplosionTest>("ExplosionTest");
    behaviours.Register<VoxelModelAuthoring>("VoxelModelAuthoring");
    behaviours.Register<VoxelWorldSetup>("VoxelWorldSetup");
    assets.Register<VoxelModel>("VoxelModel", CheckVoxelModel);
}

} // namespace game
