// The entity world of one Engine, as an engine module: it updates the world's systems in the
// entity phase of every frame (after the timed routines, before the after-frame steps). The
// world outlives scene unloads; the game empties it between levels.
#pragma once

#include "engine/core/engine.h"
#include "engine/entities/world.h"

namespace engine {

class DebrisPhysicsSystem;

class EntityWorldModule final : public EngineModule {
public:
    /// Starts the world with its physics (DebrisPhysicsSystem) as the only system. Systems that
    /// place or push bodies go before it (World::AddSystemBefore(Physics(), ...)), so the bodies
    /// move in the same update.
    explicit EntityWorldModule(Engine& engine);

    [[nodiscard]] World& GetWorld() noexcept { return world; }
    [[nodiscard]] Engine& GetEngine() noexcept { return engine; }
    /// The world's rigid-body physics for entities.
    [[nodiscard]] DebrisPhysicsSystem& Physics() noexcept { return *physics; }

    /// Phase 6: every system of the world, each followed by its command buffer.
    void EntityUpdate(float deltaSeconds) override { world.Update(deltaSeconds); }

private:
    Engine& engine;
    World world;
    DebrisPhysicsSystem* physics; // owned by `world`
};

} // namespace engine
