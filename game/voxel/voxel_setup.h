// Setting up the voxel explosion in an engine: its two systems in the entity world, the scene
// conversion.
#pragma once

#include "engine/entities/conversion/authoring_behaviour.h"

namespace engine {
class Engine;
class Log;
class Random;
class World;
} // namespace engine

namespace game {

/// Adds ExplosionSpawnSystem and then ExplosionSystem to `world`: just before the world's entity
/// physics (DebrisPhysicsSystem) when it has one, else at the end. So, in one update, a request
/// is placed (spawn), its cubes get their push velocity (push), and the physics makes their
/// bodies with that velocity and moves them (physics): a pushed cube moves in the same update.
/// The push generator is seeded now, from one draw of `random`; `log` must outlive the world.
void AddExplosionSystems(engine::World& world, engine::Random& random, engine::Log& log);

/// Makes `engine` ready for voxel explosions, once per engine (later calls do nothing): the
/// scene conversion listens to scene loads, and the engine's entity world has the explosion
/// systems (seeded from the engine's general random source).
void SetUpVoxelWorld(engine::Engine& engine);

/// For the base scene: calls SetUpVoxelWorld when its object is created, so the first level
/// scene's load already converts.
class VoxelWorldSetup final : public engine::Behaviour {
public:
    void WhenCreated() override;
};

} // namespace game
