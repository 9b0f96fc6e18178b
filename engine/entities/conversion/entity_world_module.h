// The entity world of one Engine, as an engine module: it updates the world's systems in the
// entity phase of every frame (after the timed routines, before the after-frame steps). The
// world outlives scene unloads; the game empties it between levels.
#pragma once

#include "engine/core/engine.h"
#include "engine/entities/world.h"

namespace engine {

class EntityWorldModule final : public EngineModule {
public:
    explicit EntityWorldModule(Engine& engine) : engine(engine) {}

    [[nodiscard]] World& GetWorld() noexcept { return world; }
    [[nodiscard]] Engine& GetEngine() noexcept { return engine; }

    /// Phase 6: every system of the world, each followed by its command buffer.
    void EntityUpdate(float deltaSeconds) override { world.Update(deltaSeconds); }

private:
    Engine& engine;
    World world;
};

} // namespace engine
