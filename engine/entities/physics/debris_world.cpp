// The debris world: body slots, the hash grid, sleeping, and the fixed step that ties the
// contact phase (debris_contacts.cpp) to integration and sleeping.

#include "engine/entities/physics/debris_world.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Programmer errors stop the program in every build: a stale id or a bad definition would
// otherwise corrupt the simulation silently.
void Require(bool ok, const char* message) {
    if (!ok) {
        std::fprintf(stderr, "DebrisWorld: %s\n", message);
        std::abort();
    }
}

bool IsFinite(const glm::vec3& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsFinite(const glm::quat& q) noexcept {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

glm::vec4 ClampLength(const glm::vec4& v, float maxLength) noexcept {
    const float lengthSq = glm::dot(v, v);
    if (lengthSq <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(lengthSq));
}

// Half sizes of the world-aligned box around an oriented box.
glm::vec3 AabbHalfSize(const glm::mat3& axes, const glm::vec3& halfExtents) noexcept {
    return glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
           glm::abs(axes[2]) * halfExtents.z;
}

constexpr std::size_t MinBuckets = 1024;

}  // namespace

// ---------------------------------------------------------------------------------------------
// construction and slots

DebrisWorld::DebrisWorld(const DebrisWorldDef& def) : def_(def) {
    Require(def.fixedStepSeconds > 0 && std::isfinite(def.fixedStepSeconds),
            "DebrisWorldDef::fixedStepSeconds must be a positive number of seconds");
    Require(def.maxStepsPerFrame >= 1, "DebrisWorldDef::maxStepsPerFrame must be at least 1");
    Require(def.substeps >= 1, "DebrisWorldDef::substeps must be at least 1");
    Require(def.contactHertz > 0 && def.contactDampingRatio >= 0,
            "DebrisWorldDef: contactHertz must be positive, contactDampingRatio not negative");
    Require(def.cellSize > 0, "DebrisWorldDef::cellSize must be positive");
    Require(def.speculativeDistance >= 0 &&
                def.maxSpeculativeDistance >= def.speculativeDistance,
            "DebrisWorldDef: need 0 <= speculativeDistance <= maxSpeculativeDistance");
    Require(IsFinite(def.gravity), "DebrisWorldDef::gravity must be finite");
    RebuildGrid(def.cellSize, MinBuckets);
    solverBodies_.push_back({});
    solverInertias_.push_back(glm::mat3(0.0f));
}

std::uint32_t DebrisWorld::AllocateSlot() {
    if (!freeSlots_.empty()) {
        const std::uint32_t slot = freeSlots_.back();
        freeSlots_.pop_back();
        return slot;
    }
    const auto slot = static_cast<std::uint32_t>(generations_.size());
    Require(slot < StaticKeyBit, "AddBody: too many bodies in one world");
    positions_.emplace_back();
    rotations_.emplace_back();
    linearVelocities_.emplace_back();
    angularVelocities_.emplace_back();
    halfExtents_.emplace_back();
    inverseMasses_.emplace_back();
    inverseInertias_.emplace_back();
    boundingRadii_.emplace_back();
    sleepTimers_.emplace_back();
    awakeIndex_.emplace_back(NotAwake);
    generations_.emplace_back(0);
    userData_.emplace_back();
    alive_.emplace_back(0);
    inMoved_.emplace_back(0);
    cells_.emplace_back();
    bucketOf_.emplace_back();
    nextInBucket_.emplace_back(NoBody);
    previousInBucket_.emplace_back(NoBody);
    // Lists that a step fills up to one entry per body grow here, never inside a step.
    moved_.reserve(generations_.capacity());
    awake_.reserve(generations_.capacity());
    toWake_.reserve(generations_.capacity());
    solverBodies_.reserve(generations_.capacity() + 1);
    solverInertias_.reserve(generations_.capacity() + 1);
    sleepCandidates_.reserve(generations_.capacity() + 1);
    return slot;
}

void DebrisWorld::CheckId(DebrisBodyId id, const char* operation) const {
    if (IsValid(id)) return;
    std::fprintf(stderr,
                 "DebrisWorld::%s: body id (index %u, generation %u) is null or stale; the body "
                 "was removed or the id is from another world. Keep ids only while the body "
                 "lives.\n",
                 operation, id.index, id.generation);
    std::abort();
}

bool DebrisWorld::IsValid(DebrisBodyId id) const noexcept {
    return id.index < generations_.size() && alive_[id.index] != 0 &&
           generations_[id.index] == id.generation;
}

bool DebrisWorld::IsValid(DebrisStaticBoxId id) const noexcept {
    return id.index < statics_.size() && statics_[id.index].alive &&
           statics_[id.index].generation == id.generation;
}

debris::OrientedBox DebrisWorld::BoxOf(std::uint32_t slot) const noexcept {
    return {positions_[slot], glm::mat3_cast(rotations_[slot]), halfExtents_[slot]};
}

DebrisBodyId DebrisWorld::AddBody(const DebrisBodyDef& def) {
    Require(def.halfExtents.x > 0 && def.halfExtents.y > 0 && def.halfExtents.z > 0 &&
                IsFinite(def.halfExtents),
            "AddBody: halfExtents must be positive and finite");
    Require(def.mass > 0 && std::isfinite(def.mass), "AddBody: mass must be positive (kg)");
    Require(IsFinite(def.position) && IsFinite(def.rotation) && IsFinite(def.linearVelocity) &&
                IsFinite(def.angularVelocity),
            "AddBody: position, rotation and velocities must be finite");
    const float rotationLength = glm::length(def.rotation);
    Require(rotationLength > 0.5f, "AddBody: rotation must be a unit quaternion");

    const std::uint32_t slot = AllocateSlot();
    const glm::vec3 e = def.halfExtents;
    positions_[slot] = def.position;
    rotations_[slot] = def.rotation / rotationLength;
    halfExtents_[slot] = e;
    inverseMasses_[slot] = 1.0f / def.mass;
    // Box inertia about its centre: m/3 * (sum of the other two half sizes squared).
    inverseInertias_[slot] = glm::vec3(3.0f / (def.mass * (e.y * e.y + e.z * e.z)),
                                       3.0f / (def.mass * (e.x * e.x + e.z * e.z)),
                                       3.0f / (def.mass * (e.x * e.x + e.y * e.y)));
    boundingRadii_[slot] = glm::length(e);
    sleepTimers_[slot] = 0;
    userData_[slot] = def.userData;
    ++bodyCount_;

    const float neededCell = 2.0f * boundingRadii_[slot] + def_.maxSpeculativeDistance;
    if (neededCell > cellSize_ || bodyCount_ * 2 > bucketHeads_.size()) {
        RebuildGrid(std::max(cellSize_, neededCell),
                    std::max(bucketHeads_.size(), std::bit_ceil(std::size_t{bodyCount_} * 2)));
    }
    largestRadius_ = std::max(largestRadius_, boundingRadii_[slot]);
    alive_[slot] = 1;  // after any rebuild, which inserts every live body itself
    GridInsert(slot);

    if (def.startAsleep) {
        linearVelocities_[slot] = glm::vec3(0.0f);
        angularVelocities_[slot] = glm::vec3(0.0f);
        awakeIndex_[slot] = NotAwake;
    } else {
        linearVelocities_[slot] = def.linearVelocity;
        angularVelocities_[slot] = def.angularVelocity;
        awakeIndex_[slot] = NotAwake;
        WakeSlot(slot);
    }
    return {slot, generations_[slot]};
}

void DebrisWorld::RemoveBody(DebrisBodyId id) {
    CheckId(id, "RemoveBody");
    const std::uint32_t slot = id.index;
    WakeNeighbours(slot);
    if (awakeIndex_[slot] != NotAwake) RemoveFromAwake(slot);
    GridRemove(slot);
    alive_[slot] = 0;
    ++generations_[slot];
    freeSlots_.push_back(slot);
    --bodyCount_;
}

void DebrisWorld::RemoveAllBodies() {
    // Highest slot first onto the free list, so new bodies take slots from 0 up again.
    for (std::uint32_t slot = static_cast<std::uint32_t>(generations_.size()); slot-- > 0;) {
        if (alive_[slot]) {
            alive_[slot] = 0;
            ++generations_[slot];
        }
        inMoved_[slot] = 0;
        nextInBucket_[slot] = NoBody;
        previousInBucket_[slot] = NoBody;
        awakeIndex_[slot] = NotAwake;
    }
    freeSlots_.clear();
    for (std::uint32_t slot = static_cast<std::uint32_t>(generations_.size()); slot-- > 0;) {
        freeSlots_.push_back(slot);
    }
    std::fill(bucketHeads_.begin(), bucketHeads_.end(), NoBody);
    awake_.clear();
    moved_.clear();
    toWake_.clear();
    manifolds_.clear();
    staticManifolds_.clear();
    previousManifolds_.clear();
    previousStaticManifolds_.clear();
    BuildWarmStartIndex();
    bodyCount_ = 0;
}

// ---------------------------------------------------------------------------------------------
// one body's state

glm::vec3 DebrisWorld::Position(DebrisBodyId id) const {
    CheckId(id, "Position");
    return positions_[id.index];
}

glm::quat DebrisWorld::Rotation(DebrisBodyId id) const {
    CheckId(id, "Rotation");
    return rotations_[id.index];
}

glm::vec3 DebrisWorld::HalfExtents(DebrisBodyId id) const {
    CheckId(id, "HalfExtents");
    return halfExtents_[id.index];
}

glm::vec3 DebrisWorld::LinearVelocity(DebrisBodyId id) const {
    CheckId(id, "LinearVelocity");
    return linearVelocities_[id.index];
}

glm::vec3 DebrisWorld::AngularVelocity(DebrisBodyId id) const {
    CheckId(id, "AngularVelocity");
    return angularVelocities_[id.index];
}

float DebrisWorld::Mass(DebrisBodyId id) const {
    CheckId(id, "Mass");
    return 1.0f / inverseMasses_[id.index];
}

bool DebrisWorld::IsAsleep(DebrisBodyId id) const {
    CheckId(id, "IsAsleep");
    return awakeIndex_[id.index] == NotAwake;
}

std::uint64_t DebrisWorld::UserData(DebrisBodyId id) const {
    CheckId(id, "UserData");
    return userData_[id.index];
}

void DebrisWorld::SetPlacement(DebrisBodyId id, const glm::vec3& position,
                               const glm::quat& rotation) {
    CheckId(id, "SetPlacement");
    Require(IsFinite(position) && IsFinite(rotation) && glm::length(rotation) > 0.5f,
            "SetPlacement: position must be finite and rotation a unit quaternion");
    const std::uint32_t slot = id.index;
    WakeNeighbours(slot);
    positions_[slot] = position;
    rotations_[slot] = glm::normalize(rotation);
    GridMove(slot);
    WakeSlot(slot);
}

void DebrisWorld::SetVelocity(DebrisBodyId id, const glm::vec3& linear,
                              const glm::vec3& angular) {
    CheckId(id, "SetVelocity");
    Require(IsFinite(linear) && IsFinite(angular), "SetVelocity: velocities must be finite");
    linearVelocities_[id.index] = linear;
    angularVelocities_[id.index] = angular;
    WakeSlot(id.index);
}

void DebrisWorld::ApplyImpulse(DebrisBodyId id, const glm::vec3& impulse) {
    CheckId(id, "ApplyImpulse");
    Require(IsFinite(impulse), "ApplyImpulse: impulse must be finite");
    linearVelocities_[id.index] += impulse * inverseMasses_[id.index];
    WakeSlot(id.index);
}

void DebrisWorld::ApplyImpulseAtPoint(DebrisBodyId id, const glm::vec3& impulse,
                                      const glm::vec3& point) {
    CheckId(id, "ApplyImpulseAtPoint");
    Require(IsFinite(impulse) && IsFinite(point),
            "ApplyImpulseAtPoint: impulse and point must be finite");
    const std::uint32_t slot = id.index;
    const glm::mat3 axes = glm::mat3_cast(rotations_[slot]);
    const glm::mat3 inverseInertia =
        axes * glm::mat3(glm::vec3(inverseInertias_[slot].x, 0, 0),
                         glm::vec3(0, inverseInertias_[slot].y, 0),
                         glm::vec3(0, 0, inverseInertias_[slot].z)) *
        glm::transpose(axes);
    linearVelocities_[slot] += impulse * inverseMasses_[slot];
    angularVelocities_[slot] += inverseInertia * glm::cross(point - positions_[slot], impulse);
    WakeSlot(slot);
}

void DebrisWorld::Wake(DebrisBodyId id) {
    CheckId(id, "Wake");
    WakeSlot(id.index);
}

void DebrisWorld::ForgetMovedBodies() noexcept {
    for (const std::uint32_t slot : moved_) inMoved_[slot] = 0;
    moved_.clear();
}

// ---------------------------------------------------------------------------------------------
// sleeping

void DebrisWorld::MarkMoved(std::uint32_t slot) {
    if (inMoved_[slot]) return;
    inMoved_[slot] = 1;
    moved_.push_back(slot);
}

void DebrisWorld::WakeSlot(std::uint32_t slot) {
    sleepTimers_[slot] = 0;
    if (awakeIndex_[slot] != NotAwake) return;
    awakeIndex_[slot] = static_cast<std::uint32_t>(awake_.size());
    awake_.push_back(slot);
    MarkMoved(slot);
}

void DebrisWorld::RemoveFromAwake(std::uint32_t slot) {
    const std::uint32_t index = awakeIndex_[slot];
    const std::uint32_t last = awake_.back();
    awake_[index] = last;
    awakeIndex_[last] = index;
    awake_.pop_back();
    awakeIndex_[slot] = NotAwake;
}

void DebrisWorld::SleepSlot(std::uint32_t slot) {
    RemoveFromAwake(slot);
    linearVelocities_[slot] = glm::vec3(0.0f);
    angularVelocities_[slot] = glm::vec3(0.0f);
    MarkMoved(slot);
}

// Wakes the sleeping bodies touching `slot`, those touching them, and so on: a pile that
// loses its support must fall as a whole, since sleeping bodies only wake on a fast touch.
void DebrisWorld::WakeNeighbours(std::uint32_t slot) {
    wakeQueue_.clear();
    wakeQueue_.push_back(slot);
    WakeQueuedPiles();
}

void DebrisWorld::WakeQueuedPiles() {
    for (std::size_t next = 0; next < wakeQueue_.size(); ++next) {
        const std::uint32_t current = wakeQueue_[next];
        const float reach = boundingRadii_[current] + def_.speculativeDistance + def_.linearSlop;
        ForEachGridNeighbour(current, [&](std::uint32_t other) {
            if (awakeIndex_[other] != NotAwake) return;
            const float limit = reach + boundingRadii_[other];
            const glm::vec3 d = positions_[other] - positions_[current];
            if (glm::dot(d, d) > limit * limit) return;
            WakeSlot(other);
            wakeQueue_.push_back(other);
        });
    }
    wakeQueue_.clear();
}

void DebrisWorld::WakeBodiesInBox(const glm::vec3& aabbMin, const glm::vec3& aabbMax) {
    // Only on adding or removing a static box, so a scan of all bodies is fine.
    wakeQueue_.clear();
    for (std::uint32_t slot = 0; slot < generations_.size(); ++slot) {
        if (!alive_[slot] || awakeIndex_[slot] != NotAwake) continue;
        const glm::vec3 p = positions_[slot];
        const float r = boundingRadii_[slot] + def_.speculativeDistance;
        if (p.x + r >= aabbMin.x && p.x - r <= aabbMax.x && p.y + r >= aabbMin.y &&
            p.y - r <= aabbMax.y && p.z + r >= aabbMin.z && p.z - r <= aabbMax.z) {
            WakeSlot(slot);
            wakeQueue_.push_back(slot);
        }
    }
    WakeQueuedPiles();
}

// ---------------------------------------------------------------------------------------------
// static boxes

DebrisStaticBoxId DebrisWorld::AddStaticBox(const DebrisStaticBoxDef& def) {
    Require(def.halfExtents.x > 0 && def.halfExtents.y > 0 && def.halfExtents.z > 0 &&
                IsFinite(def.halfExtents) && IsFinite(def.position) && IsFinite(def.rotation) &&
                glm::length(def.rotation) > 0.5f,
            "AddStaticBox: halfExtents must be positive, placement finite, rotation a unit "
            "quaternion");
    std::uint32_t index = 0;
    if (!freeStatics_.empty()) {
        index = freeStatics_.back();
        freeStatics_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(statics_.size());
        Require(index < StaticKeyBit, "AddStaticBox: too many static boxes");
        statics_.emplace_back();
    }
    StaticBox& s = statics_[index];
    s.box = {def.position, glm::mat3_cast(glm::normalize(def.rotation)), def.halfExtents};
    const glm::vec3 half = AabbHalfSize(s.box.axes, s.box.halfExtents);
    s.aabbMin = def.position - half;
    s.aabbMax = def.position + half;
    s.alive = true;
    WakeBodiesInBox(s.aabbMin, s.aabbMax);
    return {index, s.generation};
}

void DebrisWorld::RemoveStaticBox(DebrisStaticBoxId id) {
    if (!IsValid(id)) {
        std::fprintf(stderr,
                     "DebrisWorld::RemoveStaticBox: static box id (index %u, generation %u) is "
                     "null or stale; it was removed already or is from another world.\n",
                     id.index, id.generation);
        std::abort();
    }
    StaticBox& s = statics_[id.index];
    s.alive = false;
    ++s.generation;
    freeStatics_.push_back(id.index);
    WakeBodiesInBox(s.aabbMin, s.aabbMax);
}

// ---------------------------------------------------------------------------------------------
// broad phase: each body sits in the one cell holding its centre; cells are at least as wide as
// two of the largest bodies plus the widest speculative gap, so touching bodies are always in
// the same or neighbouring cells. Cells hash into a power-of-two bucket table; a bucket is an
// intrusive list through the slots, so moving a body between cells is O(1).

DebrisWorld::Cell DebrisWorld::CellOf(const glm::vec3& p) const noexcept {
    const auto toCell = [this](float v) {
        const float c = std::floor(std::clamp(v * inverseCellSize_, -1.0e9f, 1.0e9f));
        return static_cast<std::int32_t>(c);
    };
    return {toCell(p.x), toCell(p.y), toCell(p.z)};
}

std::uint32_t DebrisWorld::BucketOf(const Cell& cell) const noexcept {
    const std::uint32_t h = (static_cast<std::uint32_t>(cell.x) * 73856093u) ^
                            (static_cast<std::uint32_t>(cell.y) * 19349663u) ^
                            (static_cast<std::uint32_t>(cell.z) * 83492791u);
    return h & static_cast<std::uint32_t>(bucketHeads_.size() - 1);
}

void DebrisWorld::GridInsert(std::uint32_t slot) {
    cells_[slot] = CellOf(positions_[slot]);
    const std::uint32_t bucket = BucketOf(cells_[slot]);
    bucketOf_[slot] = bucket;
    const std::uint32_t head = bucketHeads_[bucket];
    nextInBucket_[slot] = head;
    previousInBucket_[slot] = NoBody;
    if (head != NoBody) previousInBucket_[head] = slot;
    bucketHeads_[bucket] = slot;
}

void DebrisWorld::GridRemove(std::uint32_t slot) {
    const std::uint32_t next = nextInBucket_[slot];
    const std::uint32_t previous = previousInBucket_[slot];
    if (previous != NoBody) {
        nextInBucket_[previous] = next;
    } else {
        bucketHeads_[bucketOf_[slot]] = next;
    }
    if (next != NoBody) previousInBucket_[next] = previous;
    nextInBucket_[slot] = NoBody;
    previousInBucket_[slot] = NoBody;
}

void DebrisWorld::GridMove(std::uint32_t slot) {
    if (CellOf(positions_[slot]) == cells_[slot]) return;
    GridRemove(slot);
    GridInsert(slot);
}

void DebrisWorld::RebuildGrid(float cellSize, std::size_t bucketCount) {
    cellSize_ = cellSize;
    inverseCellSize_ = 1.0f / cellSize;
    bucketHeads_.assign(std::bit_ceil(std::max(bucketCount, MinBuckets)), NoBody);
    for (std::uint32_t slot = 0; slot < generations_.size(); ++slot) {
        if (alive_[slot]) GridInsert(slot);
    }
}

// ---------------------------------------------------------------------------------------------
// stepping

int DebrisWorld::Step(float frameSeconds) {
    Require(std::isfinite(frameSeconds) && frameSeconds >= 0,
            "Step: frameSeconds must be a finite, non-negative number of seconds");
    accumulatedSeconds_ += frameSeconds;
    const double h = def_.fixedStepSeconds;
    int steps = 0;
    while (accumulatedSeconds_ >= h && steps < def_.maxStepsPerFrame) {
        StepOnce();
        accumulatedSeconds_ -= h;
        ++steps;
    }
    // Falling behind: drop the backlog rather than spiral into ever longer frames.
    if (accumulatedSeconds_ >= h) accumulatedSeconds_ = 0;
    return steps;
}

void DebrisWorld::StepOnce() {
    const float h = def_.fixedStepSeconds;
    const float substep = h / static_cast<float>(def_.substeps);
    stats_ = {};
    stats_.awakeBodies = static_cast<std::uint32_t>(awake_.size());
    for (const std::uint32_t slot : awake_) MarkMoved(slot);

    LoadSolverBodies();
    FindContacts(h);
    for (int i = 0; i < def_.substeps; ++i) {
        IntegrateVelocities(substep);
        ApplyWarmStart();
        SolveContacts(substep, true);
        IntegratePositions(substep);
        SolveContacts(substep, false);
    }
    ApplyRestitution();
    for (const std::uint32_t slot : awake_) GridMove(slot);
    UpdateSleep(h);

    std::swap(manifolds_, previousManifolds_);
    std::swap(staticManifolds_, previousStaticManifolds_);
    BuildWarmStartIndex();
    for (const std::uint32_t slot : toWake_) {
        if (alive_[slot]) WakeSlot(slot);
    }
    toWake_.clear();
}

void DebrisWorld::LoadSolverBodies() {
    const std::size_t count = awake_.size();
    solverBodies_.resize(count + 1);
    solverInertias_.resize(count + 1);
    solverBodies_[0] = {};
    solverInertias_[0] = glm::mat3(0.0f);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t slot = awake_[k];
        solverBodies_[k + 1] = {glm::vec4(linearVelocities_[slot], 0.0f),
                                glm::vec4(angularVelocities_[slot], 0.0f), glm::vec4(0.0f),
                                glm::vec4(0.0f)};
        const glm::vec3 inverse = inverseInertias_[slot];
        if (inverse.x == inverse.y && inverse.y == inverse.z) {
            solverInertias_[k + 1] = glm::mat3(inverse.x);  // a cube: the same about any axis
        } else {
            // Kept for the whole step: a body turns little within 1/60 s.
            const glm::mat3 axes = glm::mat3_cast(rotations_[slot]);
            const glm::mat3 scaled(axes[0] * inverse.x, axes[1] * inverse.y, axes[2] * inverse.z);
            solverInertias_[k + 1] = scaled * glm::transpose(axes);
        }
    }
}

void DebrisWorld::IntegrateVelocities(float h) {
    const float linearKeep = 1.0f / (1.0f + h * def_.linearDamping);
    const float angularKeep = 1.0f / (1.0f + h * def_.angularDamping);
    const glm::vec4 gravityStep(def_.gravity * h, 0.0f);
    for (std::size_t k = 1; k < solverBodies_.size(); ++k) {
        SolverBody& body = solverBodies_[k];
        body.linear = (body.linear + gravityStep) * linearKeep;
        body.angular *= angularKeep;
    }
}

void DebrisWorld::IntegratePositions(float h) {
    for (std::size_t k = 0; k < awake_.size(); ++k) {
        const std::uint32_t slot = awake_[k];
        SolverBody& body = solverBodies_[k + 1];
        body.linear = ClampLength(body.linear, def_.maxLinearSpeed);
        body.angular = ClampLength(body.angular, def_.maxAngularSpeed);
        const glm::vec4 move = body.linear * h;
        const glm::vec4 turn = body.angular * h;
        positions_[slot] += glm::vec3(move);
        body.deltaPosition += move;
        body.deltaRotation += turn;
        const glm::quat spin(0.0f, turn.x, turn.y, turn.z);
        rotations_[slot] = glm::normalize(rotations_[slot] + 0.5f * (spin * rotations_[slot]));
    }
}

void DebrisWorld::UpdateSleep(float h) {
    const std::size_t count = awake_.size();
    const float linearLimit = def_.sleepLinearSpeed * def_.sleepLinearSpeed;
    const float angularLimit = def_.sleepAngularSpeed * def_.sleepAngularSpeed;
    sleepCandidates_.assign(count + 1, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t slot = awake_[k];
        const SolverBody& body = solverBodies_[k + 1];
        linearVelocities_[slot] = glm::vec3(body.linear);
        angularVelocities_[slot] = glm::vec3(body.angular);
        if (glm::dot(body.linear, body.linear) < linearLimit &&
            glm::dot(body.angular, body.angular) < angularLimit) {
            sleepTimers_[slot] += h;
        } else {
            sleepTimers_[slot] = 0;
        }
        sleepCandidates_[k + 1] = sleepTimers_[slot] >= def_.timeToSleep ? 1 : 0;
    }
    // A resting body stays awake while it touches an awake body that is not resting, so a pile
    // falls asleep together and nothing is left hanging on a support that still moves.
    for (const Manifold& m : manifolds_) {
        if (m.solverA == 0 || m.solverB == 0) continue;
        const std::uint8_t a = sleepCandidates_[m.solverA] & 1;
        const std::uint8_t b = sleepCandidates_[m.solverB] & 1;
        if (a && !b) sleepCandidates_[m.solverA] |= 2;
        if (b && !a) sleepCandidates_[m.solverB] |= 2;
    }
    // Backwards, so the body swapped into a freed place has been looked at already.
    for (std::size_t k = count; k-- > 0;) {
        if (sleepCandidates_[k + 1] == 1) SleepSlot(awake_[k]);
    }
}

}  // namespace engine
