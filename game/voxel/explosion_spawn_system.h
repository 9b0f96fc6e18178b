// Turns each explosion request into a placed copy of a cube model: the copy's cubes are moved,
// turned and scaled to match the dead body, and the request is removed.
#pragma once

#include "engine/entities/system.h"
#include "game/voxel/explosion_components.h"

#include <utility>
#include <vector>

namespace engine {
class Log;
}

namespace game {

/// Handles every ExplosionEvent of the world on each update while one exists.
///
/// A request is dropped, with one error-log line, when the world does not hold exactly one
/// ExplosionPrefabRef or when the model it asks for is null or gone: a request can arrive while
/// no level is converted, and the game must go on without its burst rather than stop.
class ExplosionSpawnSystem final : public engine::System {
public:
    /// `log` receives the line for each dropped request; it must outlive the system.
    explicit ExplosionSpawnSystem(engine::Log& log);

    /// Places the cubes of a fresh copy (`copyRoot`, with its linked group) for `request`:
    /// position := Position + turn(Scale × position), rotation := turn × rotation,
    /// ColliderCenter := turn(ColliderCenter), ImpulseScale := Scale, and the scale matrix's
    /// first three diagonal entries times Scale (every off-diagonal entry 0). Members without a
    /// VoxelComponent keep what the template gave them.
    static void PlaceCopy(engine::World& world, engine::Entity copyRoot,
                          const ExplosionEvent& request);

protected:
    void Step(float deltaSeconds) override;

private:
    /// The template root `request` asks for, or null (after logging why) when there is none.
    [[nodiscard]] engine::Entity ModelFor(const ExplosionEvent& request);

    engine::Log& log;
    std::vector<std::pair<engine::Entity, ExplosionEvent>> pending; // this step's requests
};

} // namespace game
