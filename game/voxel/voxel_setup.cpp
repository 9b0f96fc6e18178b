// Setting up the voxel explosion's systems in an engine.
#include "game/voxel/voxel_setup.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/entities/conversion/debris_physics_system.h"
#include "engine/entities/conversion/entity_conversion.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/entities/world.h"
#include "game/voxel/explosion_spawn_system.h"
#include "game/voxel/explosion_system.h"

namespace game {

// Registers the two explosion systems so that placing comes before pushing. Each insertion goes
// directly before the physics, so the system added second ends up between the first and the
// physics; swapping the calls would reverse them. SetUpVoxelWorld is the guarded way in, and
// VoxelWorldSetup triggers it from a scene.
void AddExplosionSystems(engine::World& world, engine::Random& random, engine::Log& log) {
    if (const auto* physics = world.FindSystem<engine::DebrisPhysicsSystem>()) {
        world.AddSystemBefore<ExplosionSpawnSystem>(*physics, log);
        world.AddSystemBefore<ExplosionSystem>(*physics, random);
    } else {
        world.AddSystem<ExplosionSpawnSystem>(log);
        world.AddSystem<ExplosionSystem>(random);
    }
}

void SetUpVoxelWorld(engine::Engine& engine) {
    (void)engine.Module<engine::EntityConversion>();
    engine::World& world = engine.Module<engine::EntityWorldModule>().GetWorld();
    // Looking for one system is enough, as AddExplosionSystems adds both together.
    if (world.FindSystem<ExplosionSpawnSystem>() == nullptr) {
        AddExplosionSystems(world, engine.GetRandom(), engine.GetLog());
    }
}

void VoxelWorldSetup::WhenCreated() {
    SetUpVoxelWorld(GetEngine());
}

} // namespace game
