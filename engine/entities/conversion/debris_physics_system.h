// The binding of the debris solver (engine/entities/physics) to the entity world: entities with
// body components (body_components.h) become solver bodies and static boxes, the solver steps
// with the frame time, and awake bodies write their motion back to their components.
#pragma once

#include "engine/entities/conversion/body_components.h"
#include "engine/entities/physics/debris_world.h"
#include "engine/entities/system.h"

#include <cstdint>
#include <vector>

namespace engine {

class Log;

/// Runs the entity world's rigid-body physics; the EntityWorldModule adds it as the last system
/// of its world, so whatever places or pushes bodies in an update (the voxel explosion's spawn
/// and push systems) runs before it and the bodies move in that same update.
///
/// Per update: bodies are created for entities seen for the first time (dynamic ones with their
/// current velocities) and removed for entities that are gone or lost their body components;
/// then the solver advances by the frame time (in fixed sub-steps of its own, so results do not
/// depend on the frame rate) and every body it simulated writes BodyPosition, BodyRotation and
/// BodyVelocity back. After a body exists its components are the solver's output: to move or
/// push one, use Solver() with BodyOf(entity). A static body keeps the placement it had when
/// first seen. Templates are never bodies.
///
/// Cost: the solver touches only awake bodies, and the binding writes back only what moved. The
/// body entities are looked at only on updates where a body component was added or removed
/// somewhere (one table read each, to notice new ones; the removal pass runs only when the
/// count of body entities changed); other updates look at none. Nothing allocates once the
/// tables have grown to the workload.
class DebrisPhysicsSystem final : public System {
public:
    /// `log`, when given, receives one line per entity whose body cannot be made (a non-positive
    /// size or mass, a non-finite placement); it must outlive the system.
    explicit DebrisPhysicsSystem(const DebrisWorldDef& settings = {}, Log* log = nullptr);

    /// The solver, for queries (awake count, contacts) and for moving or pushing bodies.
    [[nodiscard]] DebrisWorld& Solver() noexcept { return solver; }
    [[nodiscard]] const DebrisWorld& Solver() const noexcept { return solver; }
    /// The dynamic body made for `entity`, or a null id (not seen yet, static, or invalid).
    [[nodiscard]] DebrisBodyId BodyOf(Entity entity) const noexcept;
    /// The static box made for `entity`, or a null id.
    [[nodiscard]] DebrisStaticBoxId StaticBoxOf(Entity entity) const noexcept;

protected:
    void Step(float deltaSeconds) override;

private:
    // One per entity index that ever held a body entity.
    struct Binding {
        Entity entity;               // the entity bound to this index (null: none)
        DebrisBodyId body;           // dynamic body, or null
        DebrisStaticBoxId staticBox; // static box, or null
        Vec3 centerOffset{0.0f};     // box centre relative to BodyPosition, body frame
        std::uint32_t seen = 0;      // update stamp of the last discovery pass that saw it
        bool tracked = false;        // listed in `tracked`
    };

    void Discover();
    void Bind(Entity entity, Binding& binding);
    void Unbind(Binding& binding);
    void RemoveVanished();
    void WriteBack();

    DebrisWorld solver;
    Log* log;
    std::vector<Binding> bindings;      // by entity index
    std::vector<std::uint32_t> tracked; // entity indices with a binding (any kind)
    std::uint32_t stamp = 0;            // this update's discovery stamp
    std::size_t visited = 0;            // body entities seen by this update's discovery
    std::uint64_t bodyChanges = 0;      // the body query's MatchingChanges at the last discovery
    bool discovered = false;            // a discovery has run
};

} // namespace engine
