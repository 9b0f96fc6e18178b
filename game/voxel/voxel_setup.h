// Setting up the voxel explosion in an engine: its two systems in the entity world and its
// behaviours in the content's behaviour registry.
#pragma once

namespace engine {
class BehaviourRegistry;
class Log;
class Random;
class World;
} // namespace engine

namespace game {

/// Appends ExplosionSpawnSystem and then ExplosionSystem to `world`'s update order, so a request
/// is placed and its cubes pushed in the same update. The push generator is seeded now, from one
/// draw of `random`; `log` must outlive the world.
void AddExplosionSystems(engine::World& world, engine::Random& random, engine::Log& log);

/// Registers ExplosionAuthoring, ExplosionPrefabRefAuthoring, ExplosionPrefabRefAuthoringBug and
/// ExplosionTest under their class names.
void RegisterVoxelBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
