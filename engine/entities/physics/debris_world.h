#pragma once
// The entity world's rigid-body solver for voxel debris: thousands of small boxes that fly
// apart, tumble, pile up on static boxes (the level floor's copy) and fall asleep.

#include "engine/entities/physics/box_collision.h"
#include "engine/entities/physics/debris_workers.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace engine {

/// A dynamic debris body: slot index plus the generation that was current when it was made, so
/// an id of a removed body is recognised as stale even after its slot is reused.
struct DebrisBodyId {
    static constexpr std::uint32_t NullIndex = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t index = NullIndex;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool IsNull() const noexcept { return index == NullIndex; }
    friend constexpr bool operator==(DebrisBodyId, DebrisBodyId) noexcept = default;
};

/// A static box collider (a floor, a wall); same scheme as DebrisBodyId.
struct DebrisStaticBoxId {
    static constexpr std::uint32_t NullIndex = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t index = NullIndex;
    std::uint32_t generation = 0;

    [[nodiscard]] constexpr bool IsNull() const noexcept { return index == NullIndex; }
    friend constexpr bool operator==(DebrisStaticBoxId, DebrisStaticBoxId) noexcept = default;
};

/// Settings of a debris world; the defaults suit cubes of about 0.05 to 0.5 units.
struct DebrisWorldDef {
    // integration
    glm::vec3 gravity{0.0f, -9.81f, 0.0f}; ///< units/s²
    float fixedStepSeconds = 1.0f / 60.0f; ///< internal step; frame time is accumulated
    int maxStepsPerFrame = 4;              ///< time beyond this many steps in a frame is dropped
    float maxLinearSpeed = 60.0f;          ///< units/s, a guard against blow-ups
    float maxAngularSpeed = 20.0f;         ///< rad/s; faster spin lets corners skip contacts
    float linearDamping = 0.0f;            ///< 1/s
    float angularDamping = 0.2f;           ///< 1/s; lets tumbling cubes settle sooner

    // contacts
    int substeps = 4;                  ///< solver sub-steps per fixed step (contacts found once)
    float contactHertz = 60.0f;        ///< stiffness of the overlap push-out, cycles per s
    float contactDampingRatio = 10.0f; ///< damping of the push-out (> 1: no bounce from it)
    float maxPushoutSpeed = 1.0f;      ///< units/s, cap on the push-out velocity
    float friction = 0.6f;             ///< Coulomb coefficient
    float restitution = 0.05f;         ///< bounce factor for impacts faster than the threshold
    float restitutionThreshold = 1.0f; ///< units/s of approach below which nothing bounces
    float linearSlop = 0.002f; ///< units of overlap treated as touching (rigid, no push-out)
    float speculativeDistance = 0.01f;    ///< units: contacts are made this far before touching
    float maxSpeculativeDistance = 0.06f; ///< units: cap for fast pairs; widens grid cells
    /// units: while neither body of a pair has moved (a corner turned) more than this since its
    /// box test, last step's manifold is kept with its separations moved along; 0 tests anew
    /// every step
    float contactReuseDistance = 0.001f;

    // sleeping
    float sleepLinearSpeed = 0.2f;  ///< units/s under which a body counts as resting
    float sleepAngularSpeed = 1.5f; ///< rad/s under which a body counts as resting
    float timeToSleep = 0.2f;       ///< s of rest before a body is put to sleep
    float wakeSpeed = 0.5f;         ///< units/s: an awake body this fast wakes what it touches

    // broad phase
    float cellSize = 0.25f; ///< units; grown automatically to fit the largest body

    // threads
    /// threads a step runs on, the calling thread included; 0 or 1 runs it all on the calling
    /// thread (as does a build without threads). Results are the same bits for any count.
    int threads = 1;
};

/// How to create a dynamic body.
struct DebrisBodyDef {
    glm::vec3 position{0.0f};                   ///< centre, world units
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; ///< world rotation (w, x, y, z)
    glm::vec3 halfExtents{0.06f};               ///< units, box half sizes (> 0)
    float mass = 1.0f;                          ///< kg (> 0)
    glm::vec3 linearVelocity{0.0f};             ///< units/s
    glm::vec3 angularVelocity{0.0f};            ///< rad/s, world frame
    bool startAsleep = false;                   ///< true: rests until something wakes it
    std::uint64_t userData = 0;                 ///< the owner's key (an entity) for write-back
};

/// How to create a static box collider.
struct DebrisStaticBoxDef {
    glm::vec3 position{0.0f};                   ///< centre, world units
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; ///< world rotation
    glm::vec3 halfExtents{0.5f};                ///< units (> 0)
};

/// Figures of the last internal step, for tests, tuning and the developer panel.
struct DebrisStepStats {
    std::uint32_t awakeBodies = 0;   ///< bodies simulated in the step
    std::uint32_t bodyPairs = 0;     ///< body-body manifolds with at least one point
    std::uint32_t staticPairs = 0;   ///< body-static manifolds
    std::uint32_t contactPoints = 0; ///< all manifold points
    std::uint32_t reusedPairs = 0;   ///< manifolds kept from the last step without a box test
    float deepestPenetration = 0;    ///< units, largest overlap seen by the narrow phase
};

/// A world of dynamic boxes and static boxes, stepped at a fixed rate.
///
/// Data layout: bodies live in slots (structure of arrays, one vector per property); a slot is
/// reused after removal with its generation bumped. Awake bodies are listed densely in
/// `awake`, and a step touches only them and the bodies they touch, so a sleeping body costs
/// only its memory. Sleeping bodies behave as static in contacts until an awake body moving
/// faster than `wakeSpeed` touches them.
///
/// Step (fixed, e.g. 1/60 s): a uniform hash grid (one cell per body, by centre) gives
/// candidate pairs among awake bodies and between awake and sleeping ones; the separating-axis
/// test makes manifolds of up to four points (against static boxes from all corners within
/// reach), warm-started from the previous step's impulses (matched by pair and anchor); a pair
/// whose bodies have moved less than contactReuseDistance since its test keeps that manifold,
/// its separations moved along, instead of being tested again. Then,
/// in each of `substeps` sub-steps: gravity, warm start, one sequential-impulse pass with soft
/// push-out of overlaps (body-body contacts, then body-static ones, which so have the last
/// word), position integration, and one relax pass without the push-out.
/// Friction is Coulomb, per manifold at the centre of its points (two tangents and a twist).
/// Restitution and the sleep timers finish the step. Contacts are speculative: a gap smaller
/// than the approach within one step (widened by spin) becomes a constraint, so fast bodies do
/// not pass through thin statics. A resting body sleeps only with its awake neighbours, so a
/// pile falls asleep together. No step allocates once the buffers have grown to the workload;
/// nothing depends on hash iteration order or threads, so the same calls give the same bits.
///
/// Threads: the awake list is cut into batches of BodiesPerBatch bodies (a fixed size, not
/// one per thread). Each batch's contact search fills its own lists (contacts with statics,
/// with bodies of the same batch, with other bodies, and the sleeping bodies to wake), read
/// back in batch order, so they come out the same whatever thread found which. In the solver
/// a batch's static and inner contacts and its bodies' integration touch only its own bodies
/// and run on the workers; the contacts between batches are solved in one sweep on the
/// calling thread. So any thread count gives the same bits.
class DebrisWorld {
public:
    explicit DebrisWorld(const DebrisWorldDef& settings = {});

    // bodies
    /// Adds a dynamic box; asserts on a non-positive size or mass or a non-finite placement.
    [[nodiscard]] DebrisBodyId AddBody(const DebrisBodyDef& body);
    /// Removes a body and wakes the sleeping piles it touched; asserts on a stale id.
    void RemoveBody(DebrisBodyId id);
    /// Removes every body (static boxes stay).
    void RemoveAllBodies();
    [[nodiscard]] bool IsValid(DebrisBodyId id) const noexcept;
    [[nodiscard]] std::uint32_t BodyCount() const noexcept { return bodyCount; }
    [[nodiscard]] std::uint32_t AwakeBodyCount() const noexcept {
        return static_cast<std::uint32_t>(awake.size());
    }

    // one body's state (all assert on a stale id)
    [[nodiscard]] glm::vec3 Position(DebrisBodyId id) const;
    [[nodiscard]] glm::quat Rotation(DebrisBodyId id) const;
    [[nodiscard]] glm::vec3 HalfExtents(DebrisBodyId id) const;
    [[nodiscard]] glm::vec3 LinearVelocity(DebrisBodyId id) const;  ///< units/s
    [[nodiscard]] glm::vec3 AngularVelocity(DebrisBodyId id) const; ///< rad/s
    [[nodiscard]] float Mass(DebrisBodyId id) const;                ///< kg
    [[nodiscard]] bool IsAsleep(DebrisBodyId id) const;
    [[nodiscard]] std::uint64_t UserData(DebrisBodyId id) const;
    /// Moves a body (a teleport: no velocity change) and wakes it and the piles it touched.
    void SetPlacement(DebrisBodyId id, const glm::vec3& position, const glm::quat& rotation);
    /// Sets both velocities (units/s, rad/s) and wakes the body.
    void SetVelocity(DebrisBodyId id, const glm::vec3& linear, const glm::vec3& angular);
    /// Adds an impulse (kg·units/s) at the centre and wakes the body.
    void ApplyImpulse(DebrisBodyId id, const glm::vec3& impulse);
    /// Adds an impulse (kg·units/s) at a world point, which also spins the body, and wakes it.
    void ApplyImpulseAtPoint(DebrisBodyId id, const glm::vec3& impulse, const glm::vec3& point);
    void Wake(DebrisBodyId id);

    // static boxes
    /// Adds a static box and wakes the bodies it overlaps.
    [[nodiscard]] DebrisStaticBoxId AddStaticBox(const DebrisStaticBoxDef& box);
    /// Removes a static box and wakes the piles on it, so they fall; asserts on a stale id.
    void RemoveStaticBox(DebrisStaticBoxId id);
    [[nodiscard]] bool IsValid(DebrisStaticBoxId id) const noexcept;

    // stepping
    /// Advances by a frame (s): runs as many fixed steps as the accumulated time holds, at most
    /// maxStepsPerFrame. Returns the number of steps run.
    int Step(float frameSeconds);
    /// Runs exactly one fixed step.
    void StepOnce();
    [[nodiscard]] const DebrisStepStats& LastStepStats() const noexcept { return stats; }
    [[nodiscard]] const DebrisWorldDef& Settings() const noexcept { return def; }

    // iteration, for rendering and for writing poses back to their owners
    /// Calls f(id, position, rotation, halfExtents, asleep) for every body, in slot order.
    template <typename F> void ForEachBody(F&& f) const {
        for (std::uint32_t slot = 0; slot < generations.size(); ++slot) {
            if (!alive[slot]) continue;
            f(DebrisBodyId{slot, generations[slot]}, positions[slot], rotations[slot],
              halfExtents[slot], awakeIndex[slot] == NotAwake);
        }
    }
    /// Calls f(id, userData, position, rotation, linearVelocity, angularVelocity) for every body
    /// simulated by the steps since the last call of ForgetMovedBodies (bodies that fell asleep
    /// in them included, with their resting pose), so an owner can copy back only what changed.
    template <typename F> void ForEachMovedBody(F&& f) const {
        for (const std::uint32_t slot : moved) {
            if (!alive[slot]) continue;
            f(DebrisBodyId{slot, generations[slot]}, userData[slot], positions[slot],
              rotations[slot], linearVelocities[slot], angularVelocities[slot]);
        }
    }
    /// Clears the moved list; the owner calls it after copying the poses back.
    void ForgetMovedBodies() noexcept;
    /// Calls f(bodyA, bodyB, staticBox, pointCount) for every contact manifold of the last step
    /// (speculative ones included); exactly one of bodyB and staticBox is not null.
    template <typename F> void ForEachContact(F&& f) const {
        for (std::uint32_t b = 0; b < previousBatchCount; ++b) {
            for (const auto list : {&ContactBatch::manifolds, &ContactBatch::innerManifolds}) {
                for (const Manifold& m : previousBatches[b].*list) {
                    f(DebrisBodyId{static_cast<std::uint32_t>(m.key >> 32), m.generationA},
                      DebrisBodyId{static_cast<std::uint32_t>(m.key), m.generationB},
                      DebrisStaticBoxId{}, m.pointCount);
                }
            }
        }
        for (std::uint32_t b = 0; b < previousBatchCount; ++b) {
            for (const Manifold& m : previousBatches[b].staticManifolds) {
                f(DebrisBodyId{static_cast<std::uint32_t>(m.key >> 32), m.generationA},
                  DebrisBodyId{},
                  DebrisStaticBoxId{static_cast<std::uint32_t>(m.key) & ~StaticKeyBit,
                                    m.generationB},
                  m.pointCount);
            }
        }
    }

private:
    static constexpr std::uint32_t NotAwake = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t NoBody = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t StaticKeyBit = 0x80000000u; // marks a static box in a key

    static constexpr int MaxPoints = debris::BoxManifold::MaxPoints;

    // One contact manifold as the solver sees it: up to four points sharing one normal, and
    // friction once at the centre of the points (two tangents and a twist about the normal,
    // bounded by friction times the manifold's total normal impulse: three rows instead of
    // eight for a face contact, and no bias between corners). r is a point relative to a
    // body's centre; the angular terms are precomputed once per step (a = r × direction,
    // ia = world inverse inertia · a), so a solver pass is only products and sums. Directions
    // are 16-byte vectors with w = 0, loaded by the solver as one SIMD register each; the rows
    // the solver reads every pass come first, what only matching and reporting need last.
    struct alignas(16) Manifold {
        // solver rows
        glm::vec4 normal; // from a to b
        glm::vec4 tangent[2];
        std::uint32_t solverA; // index into solverBodies, 0 = static stand-in
        std::uint32_t solverB;
        float inverseMassA, inverseMassB;
        glm::vec4 normalA[MaxPoints], normalB[MaxPoints];   // r × normal
        glm::vec4 normalIA[MaxPoints], normalIB[MaxPoints]; // inverse inertia · (r × normal)
        float separation[MaxPoints];                        // at the start of the step, units
        float normalMass[MaxPoints];
        float normalImpulse[MaxPoints];    // warm-started
        float maxNormalImpulse[MaxPoints]; // over the step, for restitution
        glm::vec4 tangentA[2], tangentB[2], tangentIA[2], tangentIB[2];
        glm::vec4 twistIA, twistIB; // inverse inertia times the normal
        float tangentMass[2];
        float twistMass;
        float twistRadius;       // mean distance of the points from their centre, units
        float tangentImpulse[2]; // warm-started
        float twistImpulse;
        int pointCount;
        // matching with last step's manifolds (warm starting) and reporting; `key` orders
        // nothing, it only finds last step's manifold of the same pair
        std::uint64_t key;         // pair of slots (or slot and static box), order-independent
        std::uint32_t generationA; // guards warm starting against reused slots
        std::uint32_t generationB;
        float approachSpeed[MaxPoints];    // relative normal velocity before solving
        glm::vec3 localAnchorA[MaxPoints]; // in a's body frame, to match points
        // the placements the box test saw and its separations, for keeping the manifold while
        // the bodies barely move (b's are unused against a static box)
        glm::quat baseRotationA, baseRotationB;
        glm::vec3 basePositionA, basePositionB;
        float baseSeparation[MaxPoints];
    };

    // Velocities and motion so far of an awake body within a step; w = 0 throughout.
    struct alignas(16) SolverBody {
        glm::vec4 linear;
        glm::vec4 angular;
        glm::vec4 deltaPosition; // moved so far in this step, to update separations
        glm::vec4 deltaRotation; // turned so far (rotation vector; small within one step)
    };

    struct ManifoldSolver; // the per-manifold solver kernels (debris_contacts.cpp)

    // Constants of one solver pass over the manifolds.
    struct SolverPass {
        float inverseH;
        float biasRate;
        float softMassScale;
        float softImpulseScale;
        float maxPushout;
        float friction;
        float slop;
        bool usePushout; // false: the relax pass
        bool backwards;  // sweep order, alternating from pass to pass
    };

    // One run of the awake list's contact search and what it found, in the order found.
    struct ContactBatch {
        std::uint32_t first = 0, end = 0;      // its awake bodies, [first, end) of `awake`
        std::vector<Manifold> manifolds;       // body-body with a body of another batch
        std::vector<Manifold> innerManifolds;  // body-body with both bodies in this batch
        std::vector<Manifold> staticManifolds; // body-static
        std::vector<std::uint32_t> toWake;     // sleeping bodies hit, woken at the step's end
        DebrisStepStats stats;                 // its pairs, points and deepest overlap
    };
    static constexpr std::uint32_t BodiesPerBatch = 128;

    struct StaticBox {
        debris::OrientedBox box;
        glm::vec3 aabbMin, aabbMax;
        std::uint32_t generation = 0;
        bool alive = false;
    };

    // slots
    std::uint32_t AllocateSlot();
    void CheckId(DebrisBodyId id, const char* operation) const;
    [[nodiscard]] debris::OrientedBox BoxOf(std::uint32_t slot) const noexcept;

    // sleeping
    void MarkMoved(std::uint32_t slot);
    void WakeSlot(std::uint32_t slot);
    void SleepSlot(std::uint32_t slot);
    void RemoveFromAwake(std::uint32_t slot);
    void WakeNeighbours(std::uint32_t slot);
    void WakeQueuedPiles();
    void WakeBodiesInBox(const glm::vec3& aabbMin, const glm::vec3& aabbMax);

    // broad phase (hash grid of body centres)
    struct Cell {
        std::int32_t x, y, z;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    [[nodiscard]] Cell CellOf(const glm::vec3& position) const noexcept;
    [[nodiscard]] std::uint32_t BucketOf(const Cell& cell) const noexcept {
        return (HashX(cell.x) ^ HashY(cell.y) ^ HashZ(cell.z)) &
               static_cast<std::uint32_t>(bucketHeads.size() - 1);
    }
    static constexpr std::uint32_t HashX(std::int32_t x) noexcept {
        return static_cast<std::uint32_t>(x) * 73856093u;
    }
    static constexpr std::uint32_t HashY(std::int32_t y) noexcept {
        return static_cast<std::uint32_t>(y) * 19349663u;
    }
    static constexpr std::uint32_t HashZ(std::int32_t z) noexcept {
        return static_cast<std::uint32_t>(z) * 83492791u;
    }
    void GridInsert(std::uint32_t slot);
    void GridRemove(std::uint32_t slot);
    void GridMove(std::uint32_t slot);
    void RebuildGrid(float newCellSize, std::size_t bucketCount);
    /// Calls visit(other) for every body in the 27 grid cells around `slot`'s, in the grid's
    /// fixed order (which keeps runs deterministic); `slot` itself is skipped.
    template <typename Visit> void ForEachGridNeighbour(std::uint32_t slot, Visit visit) const {
        const Cell centre = cells[slot];
        // BucketOf's three products, once per row instead of once per cell.
        std::uint32_t hashX[3], hashY[3], hashZ[3];
        for (int d = -1; d <= 1; ++d) {
            hashX[d + 1] = HashX(centre.x + d);
            hashY[d + 1] = HashY(centre.y + d);
            hashZ[d + 1] = HashZ(centre.z + d);
        }
        const auto mask = static_cast<std::uint32_t>(bucketHeads.size() - 1);
        for (int dz = -1; dz <= 1; ++dz) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const Cell cell{centre.x + dx, centre.y + dy, centre.z + dz};
                    const std::uint32_t bucket =
                        (hashX[dx + 1] ^ hashY[dy + 1] ^ hashZ[dz + 1]) & mask;
                    for (std::uint32_t other = bucketHeads[bucket]; other != NoBody;
                         other = nextInBucket[other]) {
                        if (other != slot && cells[other] == cell) visit(other);
                    }
                }
            }
        }
    }

    // step phases
    void LoadSolverBodies();
    void FindContacts(float h);
    // The contact search of awake bodies [first, end) into `batch`; reads the world only, so
    // batches can be searched on several threads at once.
    void FindContactsOf(ContactBatch& batch, std::uint32_t first, std::uint32_t end, float h) const;
    void AddManifold(ContactBatch& batch, std::uint32_t slotA, std::uint32_t slotB,
                     std::uint32_t staticIndex, const glm::mat3& axesA,
                     const debris::BoxManifold& found) const;
    [[nodiscard]] const Manifold* FindPrevious(std::uint64_t key) const noexcept;
    bool ReuseManifold(ContactBatch& batch, std::uint32_t slotA, std::uint32_t slotB,
                       std::uint32_t staticIndex) const;
    void WarmStart(Manifold& m) const;
    // The solver passes. Body-static manifolds and body-body ones inside a batch touch only
    // the batch's bodies, so each batch's are solved on their own (in parallel, in any order of
    // batches); body-body manifolds across batches share bodies and are solved in one sweep.
    [[nodiscard]] SolverPass NextPass(float h, bool usePushout);
    void WarmStartShared();
    void WarmStartBatch(std::uint32_t batch); // its inner and static manifolds
    void SolveShared(const SolverPass& pass);
    void SolveInner(std::uint32_t batch, const SolverPass& pass);
    void SolveStatics(std::uint32_t batch, const SolverPass& pass);
    using ManifoldList = std::vector<Manifold> ContactBatch::*;
    /// Calls f(manifold) for this step's manifolds of one list of every batch, in the order
    /// they were found, or with `backwards` in reverse.
    template <typename F> void ForEachManifold(ManifoldList list, bool backwards, F&& f) {
        if (!backwards) {
            for (std::uint32_t b = 0; b < batchCount; ++b) {
                for (Manifold& m : batches[b].*list)
                    f(m);
            }
            return;
        }
        for (std::uint32_t b = batchCount; b-- > 0;) {
            std::vector<Manifold>& found = batches[b].*list;
            for (std::size_t k = found.size(); k-- > 0;)
                f(found[k]);
        }
    }
    /// The list of `batch` a manifold between solver bodies a and b (0: static or asleep)
    /// goes to.
    [[nodiscard]] static std::vector<Manifold>& ListFor(ContactBatch& batch, bool isStatic,
                                                        std::uint32_t solverA,
                                                        std::uint32_t solverB) noexcept {
        if (isStatic) return batch.staticManifolds;
        const auto inside = [&](std::uint32_t solver) {
            return solver > batch.first && solver <= batch.end; // solver = awake index + 1
        };
        return inside(solverA) && inside(solverB) ? batch.innerManifolds : batch.manifolds;
    }
    void ApplyRestitution();
    // Integration of the solver bodies of awake bodies [first, end).
    void IntegrateVelocities(std::uint32_t first, std::uint32_t end, float h);
    void IntegratePositions(std::uint32_t first, std::uint32_t end, float h);
    void UpdateSleep(float h);
    void BuildWarmStartIndex();

    DebrisWorldDef def;
    double accumulatedSeconds = 0; // double: whole frames of 1/60 s subtract to exactly 0

    // body slots (structure of arrays)
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    std::vector<glm::vec3> linearVelocities;
    std::vector<glm::vec3> angularVelocities;
    std::vector<glm::vec3> halfExtents;
    std::vector<float> inverseMasses;
    std::vector<glm::vec3> inverseInertias; // body frame, diagonal of a box
    std::vector<float> boundingRadii;       // |halfExtents|
    std::vector<float> sleepTimers;         // s of rest so far
    std::vector<std::uint32_t> awakeIndex;  // position in `awake`, or NotAwake
    std::vector<std::uint32_t> generations;
    std::vector<std::uint64_t> userData;
    std::vector<std::uint8_t> alive;
    std::vector<std::uint32_t> freeSlots;
    std::uint32_t bodyCount = 0;
    float largestRadius = 0;

    // awake set and the per-step moved list
    std::vector<std::uint32_t> awake;
    std::vector<std::uint32_t> moved;
    std::vector<std::uint8_t> inMoved;         // per slot, avoids duplicates in `moved`
    std::vector<std::uint32_t> wakeQueue;      // bodies whose sleeping neighbours are to wake
    std::vector<std::uint8_t> sleepCandidates; // per solver body: 1 resting, |2 held awake

    // grid: per-slot cell and intrusive bucket list
    float cellSize = 0;
    float inverseCellSize = 0;
    std::vector<std::uint32_t> bucketHeads;
    std::vector<Cell> cells;
    std::vector<std::uint32_t> bucketOf;
    std::vector<std::uint32_t> nextInBucket;
    std::vector<std::uint32_t> previousInBucket;

    // statics
    std::vector<StaticBox> statics;
    std::vector<std::uint32_t> freeStatics;

    // solver state, reused every step
    std::vector<SolverBody> solverBodies;      // [0] is the static stand-in, then `awake` order
    std::vector<glm::mat3> solverInertias;     // world inverse inertia of each solver body
    std::vector<ContactBatch> batches;         // this step's contact search, [0, batchCount) in use
    std::vector<ContactBatch> previousBatches; // the last step's, for warm starting
    std::uint32_t batchCount = 0;
    std::uint32_t previousBatchCount = 0;
    std::vector<const Manifold*> warmStartIndex; // open addressing over previousBatches
    std::uint32_t solvePass = 0;                 // counts solver sweeps, for their direction
    std::unique_ptr<debris::WorkerPool> workers; // the contact search's threads

    DebrisStepStats stats;
};

} // namespace engine
