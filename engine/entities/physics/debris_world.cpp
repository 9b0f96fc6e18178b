// The debris world: body slots, the hash grid, sleeping, and the fixed step that ties the
// contact phase (debris_contacts.cpp) to integration and sleeping.

#include "engine/entities/physics/debris_world.h"

#include "engine/core/assert.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// An infinity or NaN in one component is enough to fail, so a single call covers a whole argument
// before it reaches the body arrays.
bool IsFinite(const glm::vec3& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const glm::quat& q) noexcept {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Scales the vector down to maxLength and keeps its direction: (3, 4, 0, 0) has length 5, so a
// limit of 2.5 halves it to (1.5, 2, 0, 0). A zero vector leaves through the early return, which
// keeps the division from meeting a zero length.
glm::vec4 ClampLength(const glm::vec4& v, float maxLength) noexcept {
    const float lengthSq = glm::dot(v, v);
    if (lengthSq <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(lengthSq));
}

// Half sizes of the world-aligned box around an oriented box.
glm::vec3 AabbHalfSize(const glm::mat3& axes, const glm::vec3& halfExtents) noexcept {
    // Each axis adds its own reach along x, y and z, whichever way it points, hence the absolute
    // values. A box with half sizes of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414
    // along x.
    return glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
           glm::abs(axes[2]) * halfExtents.z;
}

// Lower bound for the bucket table. AddBody keeps at least two buckets per body, so up to 512
// bodies fit without the table growing.
constexpr std::size_t MinBuckets = 1024;

} // namespace

// ---------------------------------------------------------------------------------------------
// construction and slots

DebrisWorld::DebrisWorld(const DebrisWorldDef& settings) : def(settings) {
    // The comparison rejects NaN, as it is false for it, and isfinite rejects infinity. The
    // assertions come first because the code below and each later step divide by some of these
    // settings.
    ENGINE_ASSERT(settings.fixedStepSeconds > 0 && std::isfinite(settings.fixedStepSeconds),
                  "DebrisWorldDef::fixedStepSeconds must be a positive number of seconds");
    ENGINE_ASSERT(settings.maxStepsPerFrame >= 1,
                  "DebrisWorldDef::maxStepsPerFrame must be at least 1");
    ENGINE_ASSERT(settings.substeps >= 1, "DebrisWorldDef::substeps must be at least 1");
    ENGINE_ASSERT(
        settings.contactHertz > 0 && settings.contactDampingRatio >= 0,
        "DebrisWorldDef: contactHertz must be positive, contactDampingRatio not negative");
    ENGINE_ASSERT(settings.cellSize > 0, "DebrisWorldDef::cellSize must be positive");
    ENGINE_ASSERT(settings.speculativeDistance >= 0 &&
                      settings.maxSpeculativeDistance >= settings.speculativeDistance,
                  "DebrisWorldDef: need 0 <= speculativeDistance <= maxSpeculativeDistance");
    ENGINE_ASSERT(IsFinite(settings.gravity), "DebrisWorldDef::gravity must be finite");
    ENGINE_ASSERT(settings.threads >= 0 && settings.threads <= 64,
                  "DebrisWorldDef::threads must be 0 to 64 (0 or 1: the calling thread only)");
    workers = std::make_unique<debris::WorkerPool>(settings.threads);
    // No body exists yet, so this only sets the cell size and creates the empty buckets that the
    // first AddBody compares its count against.
    RebuildGrid(settings.cellSize, MinBuckets);
    // Entry 0 belongs to no awake body: zero velocity and zero inverse inertia. Awake bodies start
    // at entry 1.
    solverBodies.push_back({});
    solverInertias.push_back(glm::mat3(0.0f));
    BuildWarmStartIndex();
}

// Returns a freed slot if there is one, else grows all per-body arrays by one entry, so that they
// stay the same length and one slot number indexes them all. A reused slot still holds the old
// body's values; AddBody overwrites them but keeps the generation, which tells the two bodies' ids
// apart.
std::uint32_t DebrisWorld::AllocateSlot() {
    if (!freeSlots.empty()) {
        const std::uint32_t slot = freeSlots.back();
        freeSlots.pop_back();
        return slot;
    }
    const auto slot = static_cast<std::uint32_t>(generations.size());
    // Slots must stay below StaticKeyBit, the same bound that AddStaticBox puts on its indices.
    ENGINE_ASSERT(slot < StaticKeyBit, "DebrisWorld::AddBody: too many bodies in one world");
    positions.emplace_back();
    rotations.emplace_back();
    linearVelocities.emplace_back();
    angularVelocities.emplace_back();
    halfExtents.emplace_back();
    inverseMasses.emplace_back();
    inverseInertias.emplace_back();
    boundingRadii.emplace_back();
    sleepTimers.emplace_back();
    awakeIndex.emplace_back(NotAwake);
    generations.emplace_back(0);
    userData.emplace_back();
    alive.emplace_back(0);
    inMoved.emplace_back(0);
    cells.emplace_back();
    bucketOf.emplace_back();
    nextInBucket.emplace_back(NoBody);
    previousInBucket.emplace_back(NoBody);
    // Lists that a step fills up to one entry per body grow here, never inside a step.
    moved.reserve(generations.capacity());
    // Sized by the capacity of generations, not its length, so these lists reallocate only when
    // that array does.
    awake.reserve(generations.capacity());
    // One more than the bodies, for entry 0; the same holds for the inertias and the sleep
    // candidates.
    solverBodies.reserve(generations.capacity() + 1);
    solverInertias.reserve(generations.capacity() + 1);
    sleepCandidates.reserve(generations.capacity() + 1);
    return slot;
}

void DebrisWorld::CheckId(DebrisBodyId id, const char* operation) const {
    ENGINE_ASSERT(IsValid(id),
                  "DebrisWorld::{}: body id (index {}, generation {}) is null or stale; the body "
                  "was removed or the id is from another world. Keep ids only while the body "
                  "lives.",
                  operation, id.index, id.generation);
}

// The index test comes first, as it guards the two array reads. A slot's generation goes up on
// removal: the id (5, 0) fails once body 5 is gone, even after a new body has taken slot 5 as (5,
// 1).
bool DebrisWorld::IsValid(DebrisBodyId id) const noexcept {
    return id.index < generations.size() && alive[id.index] != 0 &&
           generations[id.index] == id.generation;
}

bool DebrisWorld::IsValid(DebrisStaticBoxId id) const noexcept {
    return id.index < statics.size() && statics[id.index].alive &&
           statics[id.index].generation == id.generation;
}

debris::OrientedBox DebrisWorld::BoxOf(std::uint32_t slot) const noexcept {
    return {positions[slot], glm::mat3_cast(rotations[slot]), halfExtents[slot]};
}

// Checks the definition, fills a slot, makes the grid large enough and only then inserts the body
// and sets its sleep state. Sleeping bodies near the new one are not woken here.
DebrisBodyId DebrisWorld::AddBody(const DebrisBodyDef& body) {
    ENGINE_ASSERT(body.halfExtents.x > 0 && body.halfExtents.y > 0 && body.halfExtents.z > 0 &&
                      IsFinite(body.halfExtents),
                  "DebrisWorld::AddBody: halfExtents must be positive and finite");
    ENGINE_ASSERT(body.mass > 0 && std::isfinite(body.mass),
                  "DebrisWorld::AddBody: mass must be positive (kg)");
    ENGINE_ASSERT(IsFinite(body.position) && IsFinite(body.rotation) &&
                      IsFinite(body.linearVelocity) && IsFinite(body.angularVelocity),
                  "DebrisWorld::AddBody: position, rotation and velocities must be finite");
    // Accepts a quaternion that has drifted a little from unit length, since it is divided by this
    // length below; a zero one is refused, as it has no direction to keep.
    const float rotationLength = glm::length(body.rotation);
    ENGINE_ASSERT(rotationLength > 0.5f,
                  "DebrisWorld::AddBody: rotation must be a unit quaternion");

    const std::uint32_t slot = AllocateSlot();
    const glm::vec3 e = body.halfExtents;
    positions[slot] = body.position;
    rotations[slot] = body.rotation / rotationLength;
    halfExtents[slot] = e;
    // Inverses are stored so that applying an impulse is a multiplication. For a mass of 6 and
    // half sizes of 0.5, each inertia entry below is 3 / (6 * (0.25 + 0.25)) = 1.
    inverseMasses[slot] = 1.0f / body.mass;
    // Box inertia about its centre: m/3 * (sum of the other two half sizes squared).
    inverseInertias[slot] = glm::vec3(3.0f / (body.mass * (e.y * e.y + e.z * e.z)),
                                      3.0f / (body.mass * (e.x * e.x + e.z * e.z)),
                                      3.0f / (body.mass * (e.x * e.x + e.y * e.y)));
    boundingRadii[slot] = glm::length(e);
    sleepTimers[slot] = 0;
    userData[slot] = body.userData;
    ++bodyCount;

    // The neighbour search looks only at adjacent cells, so a cell must span two bodies of this
    // size plus the widest gap: a radius of 1 and a gap of 0.5 need 2.5. The table also grows when
    // bodies exceed half the buckets: the 513th body turns 1024 buckets into bit_ceil(1026) =
    // 2048. Neither size is reduced here, as both go through std::max.
    const float neededCell = 2.0f * boundingRadii[slot] + def.maxSpeculativeDistance;
    if (neededCell > cellSize || bodyCount * 2 > bucketHeads.size()) {
        RebuildGrid(std::max(cellSize, neededCell),
                    std::max(bucketHeads.size(), std::bit_ceil(std::size_t{bodyCount} * 2)));
    }
    largestRadius = std::max(largestRadius, boundingRadii[slot]);
    alive[slot] = 1; // after any rebuild, which inserts every live body itself
    GridInsert(slot);

    // A body that starts asleep loses any velocity given in its definition, the same state
    // SleepSlot leaves behind, and is not put on the moved list.
    if (body.startAsleep) {
        linearVelocities[slot] = glm::vec3(0.0f);
        angularVelocities[slot] = glm::vec3(0.0f);
        awakeIndex[slot] = NotAwake;
    } else {
        linearVelocities[slot] = body.linearVelocity;
        angularVelocities[slot] = body.angularVelocity;
        // A reused slot may hold an old index, and WakeSlot returns early for anything but
        // NotAwake, so this must be set first.
        awakeIndex[slot] = NotAwake;
        WakeSlot(slot);
    }
    return {slot, generations[slot]};
}

// The neighbours are woken first, while the body still has its place in the grid from which the
// search starts.
void DebrisWorld::RemoveBody(DebrisBodyId id) {
    CheckId(id, "RemoveBody");
    const std::uint32_t slot = id.index;
    WakeNeighbours(slot);
    // Tested only after WakeNeighbours: a woken neighbour searches around itself in turn and can
    // wake this body, which then has an awake entry to remove.
    if (awakeIndex[slot] != NotAwake) RemoveFromAwake(slot);
    GridRemove(slot);
    alive[slot] = 0;
    // Makes every id handed out for this body stale before the slot can be given out again.
    ++generations[slot];
    freeSlots.push_back(slot);
    --bodyCount;
}

// Resets all slots in bulk instead of calling RemoveBody for each: with no body left there are no
// neighbours to wake and no lists to unlink one by one. Static boxes, the cell size and the bucket
// count stay.
void DebrisWorld::RemoveAllBodies() {
    // Highest slot first onto the free list, so new bodies take slots from 0 up again.
    for (std::uint32_t slot = static_cast<std::uint32_t>(generations.size()); slot-- > 0;) {
        // Free slots had their generation raised when their body was removed, so only live ones
        // need it here.
        if (alive[slot]) {
            alive[slot] = 0;
            ++generations[slot];
        }
        inMoved[slot] = 0;
        nextInBucket[slot] = NoBody;
        previousInBucket[slot] = NoBody;
        awakeIndex[slot] = NotAwake;
    }
    freeSlots.clear();
    for (std::uint32_t slot = static_cast<std::uint32_t>(generations.size()); slot-- > 0;) {
        freeSlots.push_back(slot);
    }
    std::fill(bucketHeads.begin(), bucketHeads.end(), NoBody);
    awake.clear();
    moved.clear();
    // Both sets of batches name bodies by slot, and those slots are about to be reused. clear()
    // keeps the vectors' capacity for the next steps.
    for (std::vector<ContactBatch>* list : {&batches, &previousBatches}) {
        for (ContactBatch& batch : *list) {
            batch.manifolds.clear();
            batch.innerManifolds.clear();
            batch.staticManifolds.clear();
            batch.toWake.clear();
        }
    }
    batchCount = previousBatchCount = 0;
    // Rebuilt after the counts are zero, so that it starts from no contacts at all.
    BuildWarmStartIndex();
    bodyCount = 0;
}

// ---------------------------------------------------------------------------------------------
// one body's state

glm::vec3 DebrisWorld::Position(DebrisBodyId id) const {
    CheckId(id, "Position");
    return positions[id.index];
}

glm::quat DebrisWorld::Rotation(DebrisBodyId id) const {
    CheckId(id, "Rotation");
    return rotations[id.index];
}

glm::vec3 DebrisWorld::HalfExtents(DebrisBodyId id) const {
    CheckId(id, "HalfExtents");
    return halfExtents[id.index];
}

glm::vec3 DebrisWorld::LinearVelocity(DebrisBodyId id) const {
    CheckId(id, "LinearVelocity");
    return linearVelocities[id.index];
}

glm::vec3 DebrisWorld::AngularVelocity(DebrisBodyId id) const {
    CheckId(id, "AngularVelocity");
    return angularVelocities[id.index];
}

// Computed back from the stored inverse, so it can differ from the mass given to AddBody in the
// last bits.
float DebrisWorld::Mass(DebrisBodyId id) const {
    CheckId(id, "Mass");
    return 1.0f / inverseMasses[id.index];
}

bool DebrisWorld::IsAsleep(DebrisBodyId id) const {
    CheckId(id, "IsAsleep");
    return awakeIndex[id.index] == NotAwake;
}

std::uint64_t DebrisWorld::UserData(DebrisBodyId id) const {
    CheckId(id, "UserData");
    return userData[id.index];
}

// Teleports the body and keeps its velocity. Sleeping bodies around the old place are woken, as
// they may have rested on it; those around the new place are not woken here.
void DebrisWorld::SetPlacement(DebrisBodyId id, const glm::vec3& position,
                               const glm::quat& rotation) {
    CheckId(id, "SetPlacement");
    ENGINE_ASSERT(
        IsFinite(position) && IsFinite(rotation) && glm::length(rotation) > 0.5f,
        "DebrisWorld::SetPlacement: position must be finite and rotation a unit quaternion");
    const std::uint32_t slot = id.index;
    // Must run before the position changes, because the search starts from the body's current
    // position and cell.
    WakeNeighbours(slot);
    positions[slot] = position;
    rotations[slot] = glm::normalize(rotation);
    GridMove(slot);
    WakeSlot(slot);
}

void DebrisWorld::SetVelocity(DebrisBodyId id, const glm::vec3& linear, const glm::vec3& angular) {
    CheckId(id, "SetVelocity");
    ENGINE_ASSERT(IsFinite(linear) && IsFinite(angular),
                  "DebrisWorld::SetVelocity: velocities must be finite");
    linearVelocities[id.index] = linear;
    angularVelocities[id.index] = angular;
    WakeSlot(id.index);
}

void DebrisWorld::ApplyImpulse(DebrisBodyId id, const glm::vec3& impulse) {
    CheckId(id, "ApplyImpulse");
    ENGINE_ASSERT(IsFinite(impulse), "DebrisWorld::ApplyImpulse: impulse must be finite");
    // Velocity changes by impulse over mass: 10 N s on 5 kg adds 2 m/s. A sleeping body has zero
    // velocity, so it starts from rest.
    linearVelocities[id.index] += impulse * inverseMasses[id.index];
    WakeSlot(id.index);
}

// An impulse at a world-space point changes the linear velocity as ApplyImpulse does and adds spin
// in proportion to its lever arm about the centre. A point at the centre adds no spin.
void DebrisWorld::ApplyImpulseAtPoint(DebrisBodyId id, const glm::vec3& impulse,
                                      const glm::vec3& point) {
    CheckId(id, "ApplyImpulseAtPoint");
    ENGINE_ASSERT(IsFinite(impulse) && IsFinite(point),
                  "DebrisWorld::ApplyImpulseAtPoint: impulse and point must be finite");
    const std::uint32_t slot = id.index;
    const glm::mat3 axes = glm::mat3_cast(rotations[slot]);
    // The stored inertia is diagonal in the body's own axes. Multiplying by the axes on the left
    // and their transpose on the right turns it into world space, where the lever arm and impulse
    // are given.
    const glm::mat3 inverseInertia = axes *
                                     glm::mat3(glm::vec3(inverseInertias[slot].x, 0, 0),
                                               glm::vec3(0, inverseInertias[slot].y, 0),
                                               glm::vec3(0, 0, inverseInertias[slot].z)) *
                                     glm::transpose(axes);
    linearVelocities[slot] += impulse * inverseMasses[slot];
    // With the point 1 m along x from the centre and an impulse of 2 along y, the cross product is
    // (0, 0, 2); an inverse inertia of 0.5 about z then adds 1 rad/s about z.
    angularVelocities[slot] += inverseInertia * glm::cross(point - positions[slot], impulse);
    WakeSlot(slot);
}

void DebrisWorld::Wake(DebrisBodyId id) {
    CheckId(id, "Wake");
    WakeSlot(id.index);
}

// Clears the flags through the list, so the cost follows the number of moved bodies, not of all
// slots. Flag and list must be cleared together, or MarkMoved would skip a body that is no longer
// listed.
void DebrisWorld::ForgetMovedBodies() noexcept {
    for (const std::uint32_t slot : moved)
        inMoved[slot] = 0;
    moved.clear();
}

// ---------------------------------------------------------------------------------------------
// sleeping

void DebrisWorld::MarkMoved(std::uint32_t slot) {
    if (inMoved[slot]) return;
    inMoved[slot] = 1;
    moved.push_back(slot);
}

// Also restarts the sleep timer of a body that is already awake, so any touch through the public
// setters delays its sleep. Such a body is not marked as moved here; StepOnce marks all awake
// bodies when it starts.
void DebrisWorld::WakeSlot(std::uint32_t slot) {
    sleepTimers[slot] = 0;
    if (awakeIndex[slot] != NotAwake) return;
    // The size before the push is the index the slot is about to get; awake[awakeIndex[slot]] ==
    // slot must hold for each awake body.
    awakeIndex[slot] = static_cast<std::uint32_t>(awake.size());
    awake.push_back(slot);
    MarkMoved(slot);
}

// Removes in constant time by moving the last entry into the gap, which changes the order of the
// awake list. The slot must be awake.
void DebrisWorld::RemoveFromAwake(std::uint32_t slot) {
    const std::uint32_t index = awakeIndex[slot];
    const std::uint32_t last = awake.back();
    awake[index] = last;
    awakeIndex[last] = index;
    awake.pop_back();
    // Has to come last: when the slot is itself the last entry, the line that updates
    // awakeIndex[last] has just written an index for it.
    awakeIndex[slot] = NotAwake;
}

void DebrisWorld::SleepSlot(std::uint32_t slot) {
    RemoveFromAwake(slot);
    // Velocity is cleared so that the body starts from rest when something wakes it later.
    linearVelocities[slot] = glm::vec3(0.0f);
    angularVelocities[slot] = glm::vec3(0.0f);
    MarkMoved(slot);
}

// Wakes the sleeping bodies touching `slot`, those touching them, and so on: a pile that
// loses its support must fall as a whole, since sleeping bodies only wake on a fast touch.
void DebrisWorld::WakeNeighbours(std::uint32_t slot) {
    wakeQueue.clear();
    wakeQueue.push_back(slot);
    WakeQueuedPiles();
}

// Spreads outward from the queued bodies. A body is queued only as it goes from asleep to awake,
// so the loop ends; bodies that were awake already are not searched from. The queue grows while it
// is read, hence the index in place of an iterator, which a reallocation would invalidate.
void DebrisWorld::WakeQueuedPiles() {
    for (std::size_t next = 0; next < wakeQueue.size(); ++next) {
        const std::uint32_t current = wakeQueue[next];
        // Touching is judged by bounding spheres, so it can wake a little more than the boxes
        // really touch. With radii of 1 and 0.5, a gap of 0.02 and a slop of 0.005, bodies up to
        // 1.525 apart count.
        const float reach = boundingRadii[current] + def.speculativeDistance + def.linearSlop;
        ForEachGridNeighbour(current, [&](std::uint32_t other) {
            if (awakeIndex[other] != NotAwake) return;
            const float limit = reach + boundingRadii[other];
            const glm::vec3 d = positions[other] - positions[current];
            if (glm::dot(d, d) > limit * limit) return;
            WakeSlot(other);
            wakeQueue.push_back(other);
        });
    }
    wakeQueue.clear();
}

// Wakes sleeping bodies whose bounding sphere's box, widened by the speculative gap, overlaps the
// given box, then the piles they belong to. All seeds are collected before the spread starts.
void DebrisWorld::WakeBodiesInBox(const glm::vec3& aabbMin, const glm::vec3& aabbMax) {
    // Only on adding or removing a static box, so a scan of all bodies is fine.
    wakeQueue.clear();
    for (std::uint32_t slot = 0; slot < generations.size(); ++slot) {
        if (!alive[slot] || awakeIndex[slot] != NotAwake) continue;
        const glm::vec3 p = positions[slot];
        const float r = boundingRadii[slot] + def.speculativeDistance;
        if (p.x + r >= aabbMin.x && p.x - r <= aabbMax.x && p.y + r >= aabbMin.y &&
            p.y - r <= aabbMax.y && p.z + r >= aabbMin.z && p.z - r <= aabbMax.z) {
            WakeSlot(slot);
            wakeQueue.push_back(slot);
        }
    }
    WakeQueuedPiles();
}

// ---------------------------------------------------------------------------------------------
// static boxes

DebrisStaticBoxId DebrisWorld::AddStaticBox(const DebrisStaticBoxDef& box) {
    ENGINE_ASSERT(box.halfExtents.x > 0 && box.halfExtents.y > 0 && box.halfExtents.z > 0 &&
                      IsFinite(box.halfExtents) && IsFinite(box.position) &&
                      IsFinite(box.rotation) && glm::length(box.rotation) > 0.5f,
                  "DebrisWorld::AddStaticBox: halfExtents must be positive, placement finite, "
                  "rotation a unit quaternion");
    std::uint32_t index = 0;
    if (!freeStatics.empty()) {
        index = freeStatics.back();
        freeStatics.pop_back();
    } else {
        index = static_cast<std::uint32_t>(statics.size());
        ENGINE_ASSERT(index < StaticKeyBit, "DebrisWorld::AddStaticBox: too many static boxes");
        statics.emplace_back();
    }
    // Taken after the possible emplace_back, which may move the elements and would leave an
    // earlier reference dangling.
    StaticBox& s = statics[index];
    s.box = {box.position, glm::mat3_cast(glm::normalize(box.rotation)), box.halfExtents};
    const glm::vec3 half = AabbHalfSize(s.box.axes, s.box.halfExtents);
    s.aabbMin = box.position - half;
    s.aabbMax = box.position + half;
    s.alive = true;
    // A new box may overlap sleeping bodies, which would otherwise stay as they are until
    // something else woke them.
    WakeBodiesInBox(s.aabbMin, s.aabbMax);
    return {index, s.generation};
}

void DebrisWorld::RemoveStaticBox(DebrisStaticBoxId id) {
    ENGINE_ASSERT(IsValid(id),
                  "DebrisWorld::RemoveStaticBox: static box id (index {}, generation {}) is null "
                  "or stale; it was removed already or is from another world.",
                  id.index, id.generation);
    StaticBox& s = statics[id.index];
    s.alive = false;
    // Stales the id before the index can be reused. The bounds stay in the entry and are still
    // needed below to wake whatever rested on the box.
    ++s.generation;
    freeStatics.push_back(id.index);
    WakeBodiesInBox(s.aabbMin, s.aabbMax);
}

// ---------------------------------------------------------------------------------------------
// broad phase: each body sits in the one cell holding its centre; cells are at least as wide as
// two of the largest bodies plus the widest speculative gap, so touching bodies are always in
// the same or neighbouring cells. Cells hash into a power-of-two bucket table; a bucket is an
// intrusive list through the slots, so moving a body between cells is O(1).

DebrisWorld::Cell DebrisWorld::CellOf(const glm::vec3& p) const noexcept {
    const auto toCell = [this](float v) {
        // The clamp keeps the value inside the int32 range, as converting a larger float is
        // undefined. Floor rather than truncation keeps cells equally wide around zero: with a
        // cell size of 2, -0.5 falls in cell -1 and 0.5 in cell 0, where truncation would put both
        // in 0.
        const float c = std::floor(std::clamp(v * inverseCellSize, -1.0e9f, 1.0e9f));
        return static_cast<std::int32_t>(c);
    };
    return {toCell(p.x), toCell(p.y), toCell(p.z)};
}

// Links the slot in at the head of its bucket. The position must be set already, and the slot must
// not be in a list.
void DebrisWorld::GridInsert(std::uint32_t slot) {
    cells[slot] = CellOf(positions[slot]);
    const std::uint32_t bucket = BucketOf(cells[slot]);
    bucketOf[slot] = bucket;
    const std::uint32_t head = bucketHeads[bucket];
    nextInBucket[slot] = head;
    previousInBucket[slot] = NoBody;
    if (head != NoBody) previousInBucket[head] = slot;
    bucketHeads[bucket] = slot;
}

// The slot must be in the grid: one without a predecessor is taken for the head of its bucket,
// whose head is then overwritten.
void DebrisWorld::GridRemove(std::uint32_t slot) {
    const std::uint32_t next = nextInBucket[slot];
    const std::uint32_t previous = previousInBucket[slot];
    if (previous != NoBody) {
        nextInBucket[previous] = next;
    } else {
        // Uses the bucket stored at insertion, not one computed from the position, because
        // GridMove calls this after the position has changed.
        bucketHeads[bucketOf[slot]] = next;
    }
    if (next != NoBody) previousInBucket[next] = previous;
    nextInBucket[slot] = NoBody;
    previousInBucket[slot] = NoBody;
}

void DebrisWorld::GridMove(std::uint32_t slot) {
    // Most moves within one cell end here and leave the lists untouched.
    if (CellOf(positions[slot]) == cells[slot]) return;
    GridRemove(slot);
    GridInsert(slot);
}

void DebrisWorld::RebuildGrid(float newCellSize, std::size_t bucketCount) {
    cellSize = newCellSize;
    inverseCellSize = 1.0f / newCellSize;
    // Emptying the heads drops all old lists at once; GridInsert then rewrites the cell, bucket
    // and links of each live slot. bit_ceil keeps the count a power of two.
    bucketHeads.assign(std::bit_ceil(std::max(bucketCount, MinBuckets)), NoBody);
    for (std::uint32_t slot = 0; slot < generations.size(); ++slot) {
        if (alive[slot]) GridInsert(slot);
    }
}

// ---------------------------------------------------------------------------------------------
// stepping

int DebrisWorld::Step(float frameSeconds) {
    ENGINE_ASSERT(
        std::isfinite(frameSeconds) && frameSeconds >= 0,
        "DebrisWorld::Step: frameSeconds must be a finite, non-negative number of seconds");
    accumulatedSeconds += frameSeconds;
    const double h = def.fixedStepSeconds;
    int steps = 0;
    while (accumulatedSeconds >= h && steps < def.maxStepsPerFrame) {
        StepOnce();
        accumulatedSeconds -= h;
        ++steps;
    }
    // Falling behind: drop the backlog rather than spiral into ever longer frames.
    if (accumulatedSeconds >= h) accumulatedSeconds = 0;
    return steps;
}

void DebrisWorld::StepOnce() {
    const float h = def.fixedStepSeconds;
    const float substep = h / static_cast<float>(def.substeps);
    stats = {};
    stats.awakeBodies = static_cast<std::uint32_t>(awake.size());
    // Marked before anything can fall asleep, so bodies that go to sleep at the end of this step
    // are on the list too.
    for (const std::uint32_t slot : awake)
        MarkMoved(slot);

    // From here until UpdateSleep the awake list must keep its order and length: awake[k] and
    // solverBodies[k + 1] are the same body. This is why bodies to be woken are only noted in
    // toWake during the step.
    LoadSolverBodies();
    FindContacts(h);
    // Each sub-step: gravity, warm start, the push-out pass (body contacts, then static
    // contacts: they carry a whole pile, and having the last word keeps it out of the floor when
    // one pass has not spread an impact through it), positions, the relax pass. A batch's
    // inner and static contacts and its bodies' integration touch only its own bodies, so they
    // run batch by batch on the workers; the contacts between batches are solved in one sweep
    // in between (before the inner ones in the push-out pass, after them in the relax pass).
    const auto count = static_cast<std::uint32_t>(awake.size());
    // With 64 bodies per batch and 150 awake, batch 2 covers [128, 150); the minimum cuts the last
    // batch short.
    const auto bodiesOf = [count](std::uint32_t batch) {
        return std::pair{batch * BodiesPerBatch, std::min(count, (batch + 1) * BodiesPerBatch)};
    };
    // The opening part of the first sub-step. Later sub-steps get theirs at the end of the loop
    // below, in the same job as the static relax pass, which saves one hand-out to the workers per
    // sub-step.
    workers->Run(batchCount, [&](std::uint32_t batch) {
        const auto [first, end] = bodiesOf(batch);
        IntegrateVelocities(first, end, substep);
        WarmStartBatch(batch);
    });
    for (int i = 0; i < def.substeps; ++i) {
        const SolverPass pushout = NextPass(substep, true);
        const SolverPass relax = NextPass(substep, false);
        const bool last = i + 1 == def.substeps;
        WarmStartShared();
        // Run returns only when all pieces are done, so no worker touches the bodies while the
        // contacts between batches are solved here.
        SolveShared(pushout);
        workers->Run(batchCount, [&](std::uint32_t batch) {
            SolveInner(batch, pushout);
            SolveStatics(batch, pushout);
            const auto [first, end] = bodiesOf(batch);
            IntegratePositions(first, end, substep);
            SolveInner(batch, relax);
        });
        SolveShared(relax);
        workers->Run(batchCount, [&](std::uint32_t batch) {
            SolveStatics(batch, relax);
            // After the last sub-step there is no next one to prepare; going on would add gravity
            // once too often.
            if (last) return;
            const auto [first, end] = bodiesOf(batch); // the next sub-step's start
            IntegrateVelocities(first, end, substep);
            WarmStartBatch(batch);
        });
    }
    ApplyRestitution();
    // On this thread alone, since bodies of different batches can share a bucket list. It must
    // come before UpdateSleep, which takes bodies off the awake list and would leave their cells
    // out of date.
    for (const std::uint32_t slot : awake)
        GridMove(slot);
    UpdateSleep(h);

    // This step's contacts become the previous ones, from which the warm start index is then
    // rebuilt for the next step.
    std::swap(batches, previousBatches);
    std::swap(batchCount, previousBatchCount);
    BuildWarmStartIndex();
    // After the swap these are the batches just solved. Waking comes after UpdateSleep, so a body
    // woken here is not put back to sleep in the same step.
    for (std::uint32_t b = 0; b < previousBatchCount; ++b) {
        for (const std::uint32_t slot : previousBatches[b].toWake) {
            if (alive[slot]) WakeSlot(slot);
        }
    }
}

// Copies the awake bodies' velocities into a dense array for the solver and clears their
// accumulated movement. Until UpdateSleep copies them back, the per-slot velocities are those from
// the start of the step.
void DebrisWorld::LoadSolverBodies() {
    const std::size_t count = awake.size();
    solverBodies.resize(count + 1);
    solverInertias.resize(count + 1);
    solverBodies[0] = {};
    solverInertias[0] = glm::mat3(0.0f);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t slot = awake[k];
        solverBodies[k + 1] = {glm::vec4(linearVelocities[slot], 0.0f),
                               glm::vec4(angularVelocities[slot], 0.0f), glm::vec4(0.0f),
                               glm::vec4(0.0f)};
        const glm::vec3 inverse = inverseInertias[slot];
        // An exact comparison is enough: equal half sizes give equal values through the same
        // arithmetic, and a near miss takes the general path below to nearly the same result.
        if (inverse.x == inverse.y && inverse.y == inverse.z) {
            solverInertias[k + 1] = glm::mat3(inverse.x); // a cube: the same about any axis
        } else {
            // Kept for the whole step: a body turns little within 1/60 s.
            const glm::mat3 axes = glm::mat3_cast(rotations[slot]);
            const glm::mat3 scaled(axes[0] * inverse.x, axes[1] * inverse.y, axes[2] * inverse.z);
            solverInertias[k + 1] = scaled * glm::transpose(axes);
        }
    }
}

void DebrisWorld::IntegrateVelocities(std::uint32_t first, std::uint32_t end, float h) {
    // Dividing by 1 + h * damping keeps the factor between 0 and 1 however strong the damping: for
    // h * damping = 3 it is 0.25, where 1 - 3 would reverse the motion.
    const float linearKeep = 1.0f / (1.0f + h * def.linearDamping);
    const float angularKeep = 1.0f / (1.0f + h * def.angularDamping);
    const glm::vec4 gravityStep(def.gravity * h, 0.0f);
    for (std::uint32_t k = first; k < end; ++k) {
        SolverBody& body = solverBodies[k + 1];
        body.linear = (body.linear + gravityStep) * linearKeep;
        body.angular *= angularKeep;
    }
}

// Advances placements by the current solver velocities, limited first so that no sub-step moves a
// body further than the speed limits allow. Positions and rotations go straight into the per-slot
// arrays, and the movement is also summed over the whole step.
void DebrisWorld::IntegratePositions(std::uint32_t first, std::uint32_t end, float h) {
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint32_t slot = awake[k];
        SolverBody& body = solverBodies[k + 1];
        body.linear = ClampLength(body.linear, def.maxLinearSpeed);
        body.angular = ClampLength(body.angular, def.maxAngularSpeed);
        const glm::vec4 move = body.linear * h;
        const glm::vec4 turn = body.angular * h;
        positions[slot] += glm::vec3(move);
        body.deltaPosition += move;
        body.deltaRotation += turn;
        // The constructor takes w first, so this is a pure vector quaternion. Half its product
        // with the rotation is the first-order change for a small turn in world space; normalizing
        // removes the length that this adds.
        const glm::quat spin(0.0f, turn.x, turn.y, turn.z);
        rotations[slot] = glm::normalize(rotations[slot] + 0.5f * (spin * rotations[slot]));
    }
}

// Writes the solver's velocities back to the slots, advances the rest timers and puts resting
// bodies to sleep, so it must follow the last pass that changes velocities.
void DebrisWorld::UpdateSleep(float h) {
    const std::size_t count = awake.size();
    const float linearLimit = def.sleepLinearSpeed * def.sleepLinearSpeed;
    const float angularLimit = def.sleepAngularSpeed * def.sleepAngularSpeed;
    // Indexed like solverBodies. Bit 0 says the body has rested long enough, bit 1 that a
    // neighbour holds it awake.
    sleepCandidates.assign(count + 1, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t slot = awake[k];
        const SolverBody& body = solverBodies[k + 1];
        linearVelocities[slot] = glm::vec3(body.linear);
        angularVelocities[slot] = glm::vec3(body.angular);
        if (glm::dot(body.linear, body.linear) < linearLimit &&
            glm::dot(body.angular, body.angular) < angularLimit) {
            // With steps of 0.02 s and a timeToSleep of 0.5 s, about 25 slow steps in a row are
            // needed; one faster step starts the count again.
            sleepTimers[slot] += h;
        } else {
            sleepTimers[slot] = 0;
        }
        sleepCandidates[k + 1] = sleepTimers[slot] >= def.timeToSleep ? 1 : 0;
    }
    // A resting body stays awake while it touches an awake body that is not resting, so a pile
    // falls asleep together and nothing is left hanging on a support that still moves.
    const auto holdAwake = [&](const Manifold& m) {
        // Entry 0 is not an awake body and must not hold the other one awake.
        if (m.solverA == 0 || m.solverB == 0) return;
        // Only bit 0 is read, so a hold set by one manifold does not affect the next and the
        // result does not depend on their order.
        const std::uint8_t a = sleepCandidates[m.solverA] & 1;
        const std::uint8_t b = sleepCandidates[m.solverB] & 1;
        if (a && !b) sleepCandidates[m.solverA] |= 2;
        if (b && !a) sleepCandidates[m.solverB] |= 2;
    };
    ForEachManifold(&ContactBatch::manifolds, false, holdAwake);
    ForEachManifold(&ContactBatch::innerManifolds, false, holdAwake);
    // Backwards, so the body swapped into a freed place has been looked at already.
    for (std::size_t k = count; k-- > 0;) {
        // A held body has the value 3 and is passed over. Its timer is kept, so it can sleep in
        // the first step that no longer holds it.
        if (sleepCandidates[k + 1] == 1) SleepSlot(awake[k]);
    }
}

} // namespace engine
