// Entity bodies in the debris solver: discovery, removal, stepping and write-back.
#include "engine/entities/conversion/debris_physics_system.h"

#include "engine/core/log.h"

#include <cmath>

namespace engine {
namespace {

// Mirrors entities that have a position, rotation and box into the debris solver and copies its
// results back into their components. When the change count of those pools differs, Step has
// Discover bind newcomers and RemoveVanished drop those gone; then the solver runs and WriteBack
// stores what moved. They share `bindings`, indexed by entity slot, and `tracked`, the list of
// bound slots; a `seen` equal to `stamp` means the latest discovery met that entity. Dynamic
// bodies carry their entity packed as user data, which leads results back to it.
std::uint64_t PackEntity(Entity entity) noexcept {
    return (std::uint64_t{entity.Generation} << 32) | entity.Index;
}

// The first cast keeps the low 32 bits: generation 2 with index 5 packs to 0x200000005 and comes
// back as index 5, generation 2.
Entity UnpackEntity(std::uint64_t key) noexcept {
    return Entity{static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(key >> 32)};
}

bool IsFinite(const Vec3& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const Quat& q) noexcept {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

} // namespace

DebrisPhysicsSystem::DebrisPhysicsSystem(const DebrisWorldDef& settings, Log* log)
    : solver(settings), log(log) {}

// Comparing the whole entity, not just its slot, keeps an old handle from getting a newcomer's
// body. Static and rejected entities yield a null id too.
DebrisBodyId DebrisPhysicsSystem::BodyOf(Entity entity) const noexcept {
    if (entity.Index >= bindings.size() || bindings[entity.Index].entity != entity) return {};
    return bindings[entity.Index].body;
}

DebrisStaticBoxId DebrisPhysicsSystem::StaticBoxOf(Entity entity) const noexcept {
    if (entity.Index >= bindings.size() || bindings[entity.Index].entity != entity) return {};
    return bindings[entity.Index].staticBox;
}

void DebrisPhysicsSystem::Step(float deltaSeconds) {
    // Bodies come and go only with their components: while none of the body pools changed, the
    // body entities are the ones already bound.
    const std::uint64_t changes = GetWorld().MatchingChanges<BodyPosition, BodyRotation, BodyBox>();
    if (!discovered || changes != bodyChanges) {
        discovered = true;
        bodyChanges = changes;
        Discover();
        // Every body entity visited is tracked now; more tracked than visited means some went.
        if (tracked.size() != visited) RemoveVanished();
    }
    // A zero delta still binds and removes bodies above, but moves nothing.
    if (deltaSeconds > 0.0f && solver.Step(deltaSeconds) > 0) WriteBack();
}

void DebrisPhysicsSystem::Discover() {
    // A new stamp makes each older `seen` stale at once, without a pass to reset them.
    ++stamp;
    visited = 0;
    World& entityWorld = GetWorld();
    entityWorld.Each<BodyPosition, BodyRotation, BodyBox>(
        [&](Entity entity, const BodyPosition&, const BodyRotation&, const BodyBox&) {
            ++visited;
            // Grow before taking the reference below, since resizing may move the bindings.
            if (entity.Index >= bindings.size()) bindings.resize(entity.Index + 1);
            Binding& binding = bindings[entity.Index];
            if (binding.entity != entity) {
                // A new body entity, possibly in the slot of one destroyed since the last update.
                Unbind(binding);
                Bind(entity, binding);
            }
            binding.seen = stamp;
        });
}

// Reads the components once, at binding: later edits to box, scale or mass do not reach the solver
// while the entity stays bound.
void DebrisPhysicsSystem::Bind(Entity entity, Binding& binding) {
    World& entityWorld = GetWorld();
    const BodyPosition& position = entityWorld.Get<BodyPosition>(entity);
    const BodyRotation& rotation = entityWorld.Get<BodyRotation>(entity);
    const BodyBox& box = entityWorld.Get<BodyBox>(entity);
    const BodyScaleMatrix* scale = entityWorld.TryGet<BodyScaleMatrix>(entity);
    const Mat4 scaleMatrix = scale != nullptr ? scale->Value : Mat4(1.0f);
    const BodyMass* mass = entityWorld.TryGet<BodyMass>(entity);

    binding.entity = entity;
    binding.centerOffset = BodyCenterOffset(box, scaleMatrix);
    // Unbind leaves `tracked` set, so a slot taken over by a new entity is not listed twice.
    if (!binding.tracked) {
        binding.tracked = true;
        tracked.push_back(entity.Index);
    }

    const Quat turn = glm::normalize(rotation.Value);
    const Vec3 halfExtents = BodyHalfExtents(box, scaleMatrix);
    const Vec3 center = position.Value + turn * binding.centerOffset;
    const char* problem = nullptr;
    // The raw rotation is tested because glm::normalize turns a zero quaternion into identity,
    // which would hide it.
    if (!IsFinite(center) || !IsFinite(rotation.Value) || glm::length(rotation.Value) < 1e-6f) {
        problem = "its position or rotation is not finite";
    } else if (!IsFinite(halfExtents) || halfExtents.x <= 0.0f || halfExtents.y <= 0.0f ||
               halfExtents.z <= 0.0f) {
        // Half extents are absolute, so a scale of -0.12 on size 1 passes as 0.06.
        problem = "its box has a size of zero (BodyBox.Size times the BodyScaleMatrix diagonal "
                  "must be non-zero on every axis)";
    } else if (mass != nullptr && !(mass->Value > 0.0f && std::isfinite(mass->Value))) {
        problem = "its BodyMass is not positive";
    }
    if (problem != nullptr) {
        // Kept bound without a body, so it is reported once and not on every update.
        if (log != nullptr) {
            log->Error("entity physics: {} gets no body: {}", ToString(entity), problem);
        }
        return;
    }

    if (mass == nullptr) {
        DebrisStaticBoxDef def;
        def.position = center;
        def.rotation = turn;
        def.halfExtents = halfExtents;
        binding.staticBox = solver.AddStaticBox(def);
        return;
    }
    DebrisBodyDef def;
    def.position = center;
    def.rotation = turn;
    def.halfExtents = halfExtents;
    def.mass = mass->Value;
    if (const BodyVelocity* velocity = entityWorld.TryGet<BodyVelocity>(entity)) {
        // A non-finite velocity starts the body at rest instead of refusing it.
        def.linearVelocity = IsFinite(velocity->Linear) ? velocity->Linear : Vec3(0.0f);
        def.angularVelocity = IsFinite(velocity->Angular) ? velocity->Angular : Vec3(0.0f);
    }
    def.userData = PackEntity(entity);
    binding.body = solver.AddBody(def);
}

// The null checks let this take a dynamic, static, rejected or still empty binding alike.
void DebrisPhysicsSystem::Unbind(Binding& binding) {
    if (!binding.body.IsNull()) solver.RemoveBody(binding.body);
    if (!binding.staticBox.IsNull()) solver.RemoveStaticBox(binding.staticBox);
    binding.body = {};
    binding.staticBox = {};
    binding.entity = NullEntity;
}

void DebrisPhysicsSystem::RemoveVanished() {
    // When every body of the solver goes at once (the world was emptied), clear it in one call
    // instead of waking each pile as its bodies are taken out one by one.
    std::uint32_t vanishingBodies = 0;
    for (const std::uint32_t index : tracked) {
        const Binding& binding = bindings[index];
        if (binding.seen != stamp && !binding.body.IsNull()) ++vanishingBodies;
    }
    // Without the first test, a solver with no bodies would match 0 == 0 and be cleared for
    // nothing.
    const bool clearAll = vanishingBodies > 0 && vanishingBodies == solver.BodyCount();
    if (clearAll) solver.RemoveAllBodies();

    std::size_t kept = 0;
    for (const std::uint32_t index : tracked) {
        Binding& binding = bindings[index];
        if (binding.seen == stamp) {
            // Compacts in place, as `kept` never passes the read position: {3, 7, 9} with 7 gone
            // becomes {3, 9}.
            tracked[kept++] = index;
            continue;
        }
        // RemoveAllBodies already took this body, so its id is dropped before Unbind would remove
        // it again; static boxes still go singly.
        if (clearAll) binding.body = {};
        Unbind(binding);
        binding.tracked = false;
    }
    tracked.resize(kept);
}

void DebrisPhysicsSystem::WriteBack() {
    World& entityWorld = GetWorld();
    solver.ForEachMovedBody([&](DebrisBodyId, std::uint64_t key, const glm::vec3& center,
                                const glm::quat& rotation, const glm::vec3& linear,
                                const glm::vec3& angular) {
        const Entity entity = UnpackEntity(key);
        const Binding& binding = bindings[entity.Index];
        if (binding.entity != entity) return;
        // Undoes the offset Bind added, using the solver's new rotation: centre (1, 1, 0),
        // unturned, with offset (0, 1, 0) gives position (1, 0, 0).
        entityWorld.Get<BodyPosition>(entity).Value = center - rotation * binding.centerOffset;
        entityWorld.Get<BodyRotation>(entity).Value = rotation;
        if (BodyVelocity* velocity = entityWorld.TryGet<BodyVelocity>(entity)) {
            velocity->Linear = linear;
            velocity->Angular = angular;
        }
    });
    solver.ForgetMovedBodies();
}

} // namespace engine
