// The voxel explosion's systems and behaviours, registered in one place.
#include "game/voxel/voxel_setup.h"

#include "engine/assets/behaviour_registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/entities/world.h"
#include "game/voxel/explosion_authoring.h"
#include "game/voxel/explosion_spawn_system.h"
#include "game/voxel/explosion_system.h"
#include "game/voxel/explosion_test.h"

namespace game {

void AddExplosionSystems(engine::World& world, engine::Random& random, engine::Log& log) {
    world.AddSystem<ExplosionSpawnSystem>(log);
    world.AddSystem<ExplosionSystem>(random);
}

void RegisterVoxelBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<ExplosionAuthoring>("ExplosionAuthoring");
    registry.Register<ExplosionPrefabRefAuthoring>("ExplosionPrefabRefAuthoring");
    registry.Register<ExplosionPrefabRefAuthoringBug>("ExplosionPrefabRefAuthoringBug");
    registry.Register<ExplosionTest>("ExplosionTest");
}

} // namespace game
