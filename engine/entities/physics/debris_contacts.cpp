// The debris world's contact phase: candidate pairs from the grid, box manifolds warm-started
// from the previous step, and the sequential-impulse passes that solve them.

#include "engine/entities/physics/debris_world.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace engine {
namespace {

// Four floats in one SIMD register (SSE, NEON) through the compilers' vector extension. Only
// lane-wise operations and sums in a fixed order are used, so results are as deterministic as
// scalar code; the w lane of every direction and velocity is 0 and never read.
using Float4 = float __attribute__((vector_size(16)));

Float4 Load(const glm::vec4& v) noexcept {
    Float4 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}

void Store(glm::vec4& v, Float4 r) noexcept {
    std::memcpy(&v, &r, sizeof r);
}

Float4 Splat(float x) noexcept {
    return Float4{x, x, x, x};
}

float Sum3(Float4 v) noexcept {
    return (v[0] + v[1]) + v[2];
}

Float4 Padded4(const glm::vec3& v) noexcept {
    return Float4{v.x, v.y, v.z, 0.0f};
}

Float4 Cross(Float4 a, Float4 b) noexcept {
    const Float4 a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const Float4 b1 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    const Float4 a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const Float4 b2 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    return a1 * b1 - a2 * b2;
}

// A 3×3 matrix by columns, as the solver applies a world inverse inertia.
struct Matrix4 {
    Float4 column[3];

    explicit Matrix4(const glm::mat3& m) noexcept
        : column{Padded4(m[0]), Padded4(m[1]), Padded4(m[2])} {}

    Float4 operator*(Float4 v) const noexcept {
        return column[0] * Splat(v[0]) + column[1] * Splat(v[1]) + column[2] * Splat(v[2]);
    }
};

// One constraint direction `dir` pushed at lever arms rA and rB: its angular parts on both
// bodies, those through the inverse inertias, and the effective mass along it.
struct ConstraintRow {
    Float4 armA, armB, armIA, armIB;
    float mass;
};

ConstraintRow RowAlong(Float4 rA, Float4 rB, Float4 dir, const Matrix4& inertiaA,
                       const Matrix4& inertiaB, float massSum) noexcept {
    ConstraintRow row;
    row.armA = Cross(rA, dir);
    row.armB = Cross(rB, dir);
    row.armIA = inertiaA * row.armA;
    row.armIB = inertiaB * row.armB;
    const float k = massSum + Sum3(row.armA * row.armIA + row.armB * row.armIB);
    row.mass = k > 0 ? 1.0f / k : 0.0f;
    return row;
}

// A fixed tangent basis per normal, so friction impulses warm-start along the same directions.
void TangentBasis(const glm::vec3& n, glm::vec3& t1, glm::vec3& t2) noexcept {
    if (std::fabs(n.x) >= 0.57735f) {
        t1 = glm::normalize(glm::vec3(n.y, -n.x, 0.0f));
    } else {
        t1 = glm::normalize(glm::vec3(0.0f, n.z, -n.y));
    }
    t2 = glm::cross(n, t1);
}

// Half sizes of the world-aligned box around an oriented box.
glm::vec3 AabbHalfSize(const glm::mat3& axes, const glm::vec3& halfExtents) noexcept {
    return glm::abs(axes[0]) * halfExtents.x + glm::abs(axes[1]) * halfExtents.y +
           glm::abs(axes[2]) * halfExtents.z;
}

std::uint64_t MixKey(std::uint64_t key) noexcept {
    return key * 0x9E3779B97F4A7C15ull;
}

} // namespace

void DebrisWorld::FindContacts(float h) {
    const auto count = static_cast<std::uint32_t>(awake.size());
    batchCount = (count + BodiesPerBatch - 1) / BodiesPerBatch;
    if (batches.size() < batchCount) batches.resize(batchCount);
    workers->Run(batchCount, [&](std::uint32_t b) {
        FindContactsOf(batches[b], b * BodiesPerBatch, std::min(count, (b + 1) * BodiesPerBatch),
                       h);
    });
    for (std::uint32_t b = 0; b < batchCount; ++b) {
        const DebrisStepStats& found = batches[b].stats;
        stats.bodyPairs += found.bodyPairs;
        stats.staticPairs += found.staticPairs;
        stats.contactPoints += found.contactPoints;
        stats.reusedPairs += found.reusedPairs;
        stats.deepestPenetration = std::max(stats.deepestPenetration, found.deepestPenetration);
    }
}

void DebrisWorld::FindContactsOf(ContactBatch& batch, std::uint32_t first, std::uint32_t end,
                                 float h) const {
    batch.first = first;
    batch.end = end;
    batch.manifolds.clear();
    batch.innerManifolds.clear();
    batch.staticManifolds.clear();
    batch.toWake.clear();
    batch.stats = {};
    // Grow the empty buffers up front (a fresh burst has some four manifolds per body, most of
    // them inside one batch, and a body touches few statics), so manifolds are rarely copied by
    // a reallocation mid-step.
    const std::size_t bodies = end - first;
    const auto reserve = [](std::vector<Manifold>& list, std::size_t count) {
        if (list.capacity() < count) list.reserve(count);
    };
    reserve(batch.innerManifolds, 4 * bodies + 16);
    reserve(batch.manifolds, 2 * bodies + 16);
    reserve(batch.staticManifolds, 2 * bodies + 16);
    const float maxSpeculative = def.maxSpeculativeDistance;
    const float tolerance = 0.5f * def.linearSlop;
    const float separatingSpeed = 3.0f * glm::length(def.gravity) * h + 0.1f;
    for (std::uint32_t k = first; k < end; ++k) {
        const std::uint32_t slot = awake[k];
        const glm::vec3 position = positions[slot];
        const float radius = boundingRadii[slot];
        const glm::vec3 velocity(solverBodies[k + 1].linear);
        const glm::vec3 spin(solverBodies[k + 1].angular);
        const bool fast = glm::dot(velocity, velocity) > def.wakeSpeed * def.wakeSpeed ||
                          glm::dot(spin, spin) * radius * radius > def.wakeSpeed * def.wakeSpeed;
        const debris::OrientedBox box = BoxOf(slot);

        // How fast a corner can move: spin matters as much as speed for a tumbling cube.
        const float cornerSpeed = std::sqrt(glm::dot(spin, spin)) * radius;

        // Statics are few (a floor, some walls): test each against the body's swept box.
        const float speed = std::sqrt(glm::dot(velocity, velocity));
        const float staticMargin = def.speculativeDistance + (speed + cornerSpeed) * h;
        const glm::vec3 half = AabbHalfSize(box.axes, box.halfExtents) + staticMargin;
        for (std::uint32_t s = 0; s < statics.size(); ++s) {
            const StaticBox& fixed = statics[s];
            if (!fixed.alive) continue;
            if (position.x + half.x < fixed.aabbMin.x || position.x - half.x > fixed.aabbMax.x ||
                position.y + half.y < fixed.aabbMin.y || position.y - half.y > fixed.aabbMax.y ||
                position.z + half.z < fixed.aabbMin.z || position.z - half.z > fixed.aabbMax.z) {
                continue;
            }
            if (ReuseManifold(batch, slot, NoBody, s)) continue;
            debris::BoxManifold found;
            if (debris::CollideBoxes(box, fixed.box, staticMargin, tolerance, found, true)) {
                AddManifold(batch, slot, NoBody, s, box.axes, found);
            }
        }

        ForEachGridNeighbour(slot, [&](std::uint32_t other) {
            const std::uint32_t otherAwake = awakeIndex[other];
            // An awake pair is taken once, from its body listed first.
            if (otherAwake != NotAwake && otherAwake < k) return;
            const glm::vec3 d = positions[other] - position;
            const float distanceSq = glm::dot(d, d);
            // Most bodies of a crowded cell are out of reach even at the widest gap.
            const float widestReach = radius + boundingRadii[other] + maxSpeculative;
            if (distanceSq > widestReach * widestReach) return;
            const glm::vec3 otherVelocity = otherAwake == NotAwake
                                                ? glm::vec3(0.0f)
                                                : glm::vec3(solverBodies[otherAwake + 1].linear);
            // Widen the contact gap by how far the pair closes in one step.
            const float distance = std::sqrt(distanceSq);
            const float linearClosing =
                distance > 0 ? -glm::dot(otherVelocity - velocity, d) / distance : 0.0f;
            float spinning = cornerSpeed;
            if (otherAwake != NotAwake) {
                const glm::vec3 otherSpin(solverBodies[otherAwake + 1].angular);
                spinning += std::sqrt(glm::dot(otherSpin, otherSpin)) * boundingRadii[other];
            }
            // Flying apart faster than a step of gravity could turn round: no
            // contact this step (a fresh burst is full of such touching pairs).
            if (linearClosing + spinning < -separatingSpeed) return;
            const float closing = std::max(linearClosing, 0.0f) + spinning;
            const float margin = std::min(def.speculativeDistance + closing * h, maxSpeculative);
            const float reach = radius + boundingRadii[other] + margin;
            if (distanceSq > reach * reach) return;

            const bool selfFirst = slot < other;
            if (ReuseManifold(batch, selfFirst ? slot : other, selfFirst ? other : slot, NoBody)) {
                if (otherAwake == NotAwake && fast) batch.toWake.push_back(other);
                return;
            }
            debris::BoxManifold found;
            const debris::OrientedBox otherBox = BoxOf(other);
            const bool hit = selfFirst
                                 ? debris::CollideBoxes(box, otherBox, margin, tolerance, found)
                                 : debris::CollideBoxes(otherBox, box, margin, tolerance, found);
            if (!hit) return;
            AddManifold(batch, selfFirst ? slot : other, selfFirst ? other : slot, NoBody,
                        selfFirst ? box.axes : otherBox.axes, found);
            if (otherAwake == NotAwake && fast) batch.toWake.push_back(other);
        });
    }
}

void DebrisWorld::AddManifold(ContactBatch& batch, std::uint32_t slotA, std::uint32_t slotB,
                              std::uint32_t staticIndex, const glm::mat3& axesA,
                              const debris::BoxManifold& found) const {
    const bool isStatic = slotB == NoBody;
    const std::uint32_t awakeA = awakeIndex[slotA];
    const std::uint32_t awakeB = isStatic ? NotAwake : awakeIndex[slotB];
    const std::uint32_t solverA = awakeA == NotAwake ? 0 : awakeA + 1;
    const std::uint32_t solverB = awakeB == NotAwake ? 0 : awakeB + 1;
    Manifold& m = ListFor(batch, isStatic, solverA, solverB).emplace_back();
    DebrisStepStats& figures = batch.stats;
    m.key = (std::uint64_t{slotA} << 32) | (isStatic ? (StaticKeyBit | staticIndex) : slotB);
    m.generationA = generations[slotA];
    m.generationB = isStatic ? statics[staticIndex].generation : generations[slotB];
    m.solverA = solverA;
    m.solverB = solverB;
    m.inverseMassA = m.solverA ? inverseMasses[slotA] : 0.0f;
    m.inverseMassB = m.solverB ? inverseMasses[slotB] : 0.0f;
    glm::vec3 tangent[2];
    TangentBasis(found.normal, tangent[0], tangent[1]);
    const Float4 n = Padded4(found.normal);
    const Float4 tangent4[2] = {Padded4(tangent[0]), Padded4(tangent[1])};
    Store(m.normal, n);
    Store(m.tangent[0], tangent4[0]);
    Store(m.tangent[1], tangent4[1]);
    m.pointCount = found.pointCount;
    m.basePositionA = positions[slotA];
    m.baseRotationA = rotations[slotA];
    m.basePositionB = isStatic ? glm::vec3(0.0f) : positions[slotB];
    m.baseRotationB = isStatic ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : rotations[slotB];

    const Float4 centreA = Padded4(positions[slotA]);
    const Float4 centreB = Padded4(isStatic ? statics[staticIndex].box.centre : positions[slotB]);
    const Float4 axisA[3] = {Padded4(axesA[0]), Padded4(axesA[1]), Padded4(axesA[2])};
    const Matrix4 inertiaA(solverInertias[m.solverA]);
    const Matrix4 inertiaB(solverInertias[m.solverB]);
    const Float4 relativeLinear =
        Load(solverBodies[m.solverB].linear) - Load(solverBodies[m.solverA].linear);
    const Float4 angularA = Load(solverBodies[m.solverA].angular);
    const Float4 angularB = Load(solverBodies[m.solverB].angular);
    const float massSum = m.inverseMassA + m.inverseMassB;

    for (int i = m.pointCount; i < MaxPoints; ++i) {
        // Unused points stay zero, so nothing stale is ever read from them.
        m.normalA[i] = m.normalB[i] = m.normalIA[i] = m.normalIB[i] = glm::vec4(0.0f);
        m.separation[i] = m.baseSeparation[i] = m.normalMass[i] = 0;
        m.approachSpeed[i] = 0;
        m.localAnchorA[i] = glm::vec3(0.0f);
    }
    Float4 points[MaxPoints];
    Float4 centre{};
    for (int i = 0; i < m.pointCount; ++i) {
        points[i] = Padded4(found.points[i].point);
        centre += points[i];
        const Float4 rA = points[i] - centreA;
        const Float4 rB = points[i] - centreB;
        m.localAnchorA[i] =
            glm::vec3(Sum3(axisA[0] * rA), Sum3(axisA[1] * rA), Sum3(axisA[2] * rA));
        m.separation[i] = m.baseSeparation[i] = found.points[i].separation;
        figures.deepestPenetration = std::max(figures.deepestPenetration, -m.separation[i]);

        const ConstraintRow normal = RowAlong(rA, rB, n, inertiaA, inertiaB, massSum);
        Store(m.normalA[i], normal.armA);
        Store(m.normalB[i], normal.armB);
        Store(m.normalIA[i], normal.armIA);
        Store(m.normalIB[i], normal.armIB);
        m.normalMass[i] = normal.mass;
        m.approachSpeed[i] =
            Sum3(relativeLinear * n + angularB * normal.armB - angularA * normal.armA);
    }
    for (int i = 0; i < MaxPoints; ++i)
        m.normalImpulse[i] = m.maxNormalImpulse[i] = 0;

    centre *= Splat(1.0f / static_cast<float>(m.pointCount));
    const Float4 rA = centre - centreA;
    const Float4 rB = centre - centreB;
    for (int t = 0; t < 2; ++t) {
        const ConstraintRow row = RowAlong(rA, rB, tangent4[t], inertiaA, inertiaB, massSum);
        Store(m.tangentA[t], row.armA);
        Store(m.tangentB[t], row.armB);
        Store(m.tangentIA[t], row.armIA);
        Store(m.tangentIB[t], row.armIB);
        m.tangentMass[t] = row.mass;
        m.tangentImpulse[t] = 0;
    }
    const Float4 twistIA = inertiaA * n;
    const Float4 twistIB = inertiaB * n;
    Store(m.twistIA, twistIA);
    Store(m.twistIB, twistIB);
    const float kTwist = Sum3(n * (twistIA + twistIB));
    m.twistMass = kTwist > 0 ? 1.0f / kTwist : 0.0f;
    m.twistImpulse = 0;
    float radius = 0;
    for (int i = 0; i < m.pointCount; ++i) {
        const Float4 d = points[i] - centre;
        radius += std::sqrt(Sum3(d * d));
    }
    m.twistRadius = radius / static_cast<float>(m.pointCount);

    WarmStart(m);
    figures.contactPoints += static_cast<std::uint32_t>(m.pointCount);
    if (isStatic) {
        ++figures.staticPairs;
    } else {
        ++figures.bodyPairs;
    }
}

const DebrisWorld::Manifold* DebrisWorld::FindPrevious(std::uint64_t key) const noexcept {
    const std::size_t mask = warmStartIndex.size() - 1;
    for (std::size_t probe = MixKey(key) >> 40;; ++probe) {
        const Manifold* old = warmStartIndex[probe & mask];
        if (old == nullptr || old->key == key) return old;
    }
}

// A pair at rest (a pile that has not gone to sleep yet) finds the same manifold step after
// step; while both bodies stay within contactReuseDistance of where its box test saw them, the
// manifold is kept: its points, normal and rows as they were, its separations moved along by
// the bodies' motion since (as a sub-step moves them), its impulses warm-starting themselves.
bool DebrisWorld::ReuseManifold(ContactBatch& batch, std::uint32_t slotA, std::uint32_t slotB,
                                std::uint32_t staticIndex) const {
    const float limit = def.contactReuseDistance;
    if (limit <= 0) return false;
    const bool isStatic = slotB == NoBody;
    const std::uint64_t key =
        (std::uint64_t{slotA} << 32) | (isStatic ? (StaticKeyBit | staticIndex) : slotB);
    const Manifold* found = FindPrevious(key);
    if (found == nullptr) return false;
    const Manifold& old = *found;
    const std::uint32_t awakeA = awakeIndex[slotA];
    const std::uint32_t awakeB = isStatic ? NotAwake : awakeIndex[slotB];
    // The rows hold each side's mass and inertia, or none for a sleeping side.
    if (old.generationA != generations[slotA] ||
        old.generationB != (isStatic ? statics[staticIndex].generation : generations[slotB]) ||
        (old.solverA != 0) != (awakeA != NotAwake) || (old.solverB != 0) != (awakeB != NotAwake)) {
        return false;
    }
    // Motion since the box test: the shift, and the turn as a rotation vector (small).
    const auto turnSince = [](const glm::quat& now, const glm::quat& then) {
        glm::quat d = now * glm::conjugate(then);
        if (d.w < 0) d = -d;
        return 2.0f * glm::vec3(d.x, d.y, d.z);
    };
    const glm::vec3 shiftA = positions[slotA] - old.basePositionA;
    const glm::vec3 turnA = turnSince(rotations[slotA], old.baseRotationA);
    if (glm::length(shiftA) + glm::length(turnA) * boundingRadii[slotA] > limit) return false;
    glm::vec3 shiftB(0.0f);
    glm::vec3 turnB(0.0f);
    if (!isStatic) {
        shiftB = positions[slotB] - old.basePositionB;
        turnB = turnSince(rotations[slotB], old.baseRotationB);
        if (glm::length(shiftB) + glm::length(turnB) * boundingRadii[slotB] > limit) return false;
    }

    const std::uint32_t solverA = awakeA == NotAwake ? 0 : awakeA + 1;
    const std::uint32_t solverB = awakeB == NotAwake ? 0 : awakeB + 1;
    Manifold& m = ListFor(batch, isStatic, solverA, solverB).emplace_back(old);
    DebrisStepStats& figures = batch.stats;
    m.solverA = solverA;
    m.solverB = solverB;
    const Float4 n = Load(m.normal);
    const float shiftAlongNormal = Sum3(Padded4(shiftB - shiftA) * n);
    const Float4 turn4A = Padded4(turnA);
    const Float4 turn4B = Padded4(turnB);
    const Float4 relativeLinear =
        Load(solverBodies[m.solverB].linear) - Load(solverBodies[m.solverA].linear);
    const Float4 angularA = Load(solverBodies[m.solverA].angular);
    const Float4 angularB = Load(solverBodies[m.solverB].angular);
    for (int i = 0; i < m.pointCount; ++i) {
        const Float4 normalA = Load(m.normalA[i]);
        const Float4 normalB = Load(m.normalB[i]);
        m.separation[i] =
            m.baseSeparation[i] + shiftAlongNormal + Sum3(turn4B * normalB - turn4A * normalA);
        figures.deepestPenetration = std::max(figures.deepestPenetration, -m.separation[i]);
        m.approachSpeed[i] = Sum3(relativeLinear * n + angularB * normalB - angularA * normalA);
        m.maxNormalImpulse[i] = 0;
    }
    figures.contactPoints += static_cast<std::uint32_t>(m.pointCount);
    ++figures.reusedPairs;
    if (isStatic) {
        ++figures.staticPairs;
    } else {
        ++figures.bodyPairs;
    }
    return true;
}

void DebrisWorld::WarmStart(Manifold& m) const {
    const Manifold* found = FindPrevious(m.key);
    if (found != nullptr) {
        const Manifold& old = *found;
        if (old.generationA != m.generationA || old.generationB != m.generationB ||
            glm::dot(old.normal, m.normal) < 0.95f) {
            return;
        }
        // Same pair: each point takes the impulse of the old point nearest to it on a.
        const glm::vec3 e = halfExtents[static_cast<std::uint32_t>(m.key >> 32)];
        const float match = 0.25f * std::min(e.x, std::min(e.y, e.z));
        for (int i = 0; i < m.pointCount; ++i) {
            float bestSq = match * match;
            int best = -1;
            for (int j = 0; j < old.pointCount; ++j) {
                const glm::vec3 d = old.localAnchorA[j] - m.localAnchorA[i];
                const float dSq = glm::dot(d, d);
                if (dSq < bestSq) {
                    bestSq = dSq;
                    best = j;
                }
            }
            if (best >= 0) m.normalImpulse[i] = old.normalImpulse[best];
        }
        m.tangentImpulse[0] = old.tangentImpulse[0];
        m.tangentImpulse[1] = old.tangentImpulse[1];
        m.twistImpulse = old.twistImpulse;
        return;
    }
}

void DebrisWorld::BuildWarmStartIndex() {
    std::size_t total = 0;
    for (std::uint32_t b = 0; b < previousBatchCount; ++b) {
        const ContactBatch& batch = previousBatches[b];
        total +=
            batch.manifolds.size() + batch.innerManifolds.size() + batch.staticManifolds.size();
    }
    std::size_t size = 64;
    while (size < total * 2)
        size *= 2;
    warmStartIndex.assign(size, nullptr);
    const std::size_t mask = size - 1;
    const auto insert = [&](const std::vector<Manifold>& list) {
        for (const Manifold& m : list) {
            std::size_t probe = MixKey(m.key) >> 40;
            while (warmStartIndex[probe & mask] != nullptr)
                ++probe;
            warmStartIndex[probe & mask] = &m;
        }
    };
    for (std::uint32_t b = 0; b < previousBatchCount; ++b)
        insert(previousBatches[b].manifolds);
    for (std::uint32_t b = 0; b < previousBatchCount; ++b)
        insert(previousBatches[b].innerManifolds);
    for (std::uint32_t b = 0; b < previousBatchCount; ++b)
        insert(previousBatches[b].staticManifolds);
}

// The solver works on one manifold at a time; `HasB` false is a body-static manifold, whose b
// is the immovable static stand-in and is neither read nor written.
struct DebrisWorld::ManifoldSolver {
    template <bool HasB>
    static void WarmStart(const Manifold& m, SolverBody& a, SolverBody& b) noexcept {
        const Float4 n = Load(m.normal);
        const Float4 t0 = Load(m.tangent[0]);
        const Float4 t1 = Load(m.tangent[1]);
        const float i0 = m.tangentImpulse[0];
        const float i1 = m.tangentImpulse[1];
        const float twist = m.twistImpulse;
        Float4 impulse = t0 * Splat(i0) + t1 * Splat(i1);
        Float4 angularA = Load(m.tangentIA[0]) * Splat(i0) + Load(m.tangentIA[1]) * Splat(i1) +
                          Load(m.twistIA) * Splat(twist);
        Float4 angularB = Load(m.tangentIB[0]) * Splat(i0) + Load(m.tangentIB[1]) * Splat(i1) +
                          Load(m.twistIB) * Splat(twist);
        for (int i = 0; i < m.pointCount; ++i) {
            const Float4 p = Splat(m.normalImpulse[i]);
            impulse += n * p;
            angularA += Load(m.normalIA[i]) * p;
            if constexpr (HasB) angularB += Load(m.normalIB[i]) * p;
        }
        Store(a.linear, Load(a.linear) - impulse * Splat(m.inverseMassA));
        Store(a.angular, Load(a.angular) - angularA);
        if constexpr (HasB) {
            Store(b.linear, Load(b.linear) + impulse * Splat(m.inverseMassB));
            Store(b.angular, Load(b.angular) + angularB);
        } else {
            (void)b;
            (void)angularB;
        }
    }

    using Pass = SolverPass;

    // One manifold of `Count` points (a template argument, so the corner loop unrolls into
    // straight-line code the processor can overlap with the next manifold's).
    template <bool HasB, bool UsePushout>
    static void Solve(Manifold& m, SolverBody& a, SolverBody& b, const Pass& pass) noexcept {
        switch (m.pointCount) {
        case 1:
            Solve<HasB, UsePushout, 1>(m, a, b, pass);
            return;
        case 2:
            Solve<HasB, UsePushout, 2>(m, a, b, pass);
            return;
        case 3:
            Solve<HasB, UsePushout, 3>(m, a, b, pass);
            return;
        default:
            Solve<HasB, UsePushout, MaxPoints>(m, a, b, pass);
            return;
        }
    }

    template <bool HasB, bool UsePushout, int Count>
    static void Solve(Manifold& m, SolverBody& a, SolverBody& b, const Pass& pass) noexcept {
        Float4 vA = Load(a.linear);
        Float4 wA = Load(a.angular);
        Float4 vB = HasB ? Load(b.linear) : Float4{};
        Float4 wB = HasB ? Load(b.angular) : Float4{};
        const Float4 n = Load(m.normal);
        const Float4 mA = Splat(m.inverseMassA);
        const Float4 mB = Splat(m.inverseMassB);
        const Float4 turnA = Load(a.deltaRotation);
        const Float4 turnB = HasB ? Load(b.deltaRotation) : Float4{};
        const Float4 movedBy =
            HasB ? Load(b.deltaPosition) - Load(a.deltaPosition) : -Load(a.deltaPosition);
        const float movedAlongNormal = Sum3(movedBy * n);

        float totalNormalImpulse = 0;
        for (int sweep = 0; sweep < Count; ++sweep) {
            // Alternate the order of the corners too, so an impact is shared out between them.
            const int i = pass.backwards ? Count - 1 - sweep : sweep;
            const Float4 normalA = Load(m.normalA[i]);
            const Float4 normalB = Load(m.normalB[i]);
            const Float4 turned = HasB ? turnB * normalB - turnA * normalA : -(turnA * normalA);
            const float s = m.separation[i] + movedAlongNormal + Sum3(turned);
            // Speculative (s > 0): may close the gap, no more. Overlapping past the slop: the
            // soft push-out. Chosen by selects, not branches: resting points hover about s = 0,
            // where a branch would be mispredicted half the time.
            const bool pushing = UsePushout && s < -pass.slop;
            const float pushout = std::max(pass.biasRate * s, -pass.maxPushout);
            const float bias = s > 0 ? s * pass.inverseH : (pushing ? pushout : 0.0f);
            const float massScale = pushing ? pass.softMassScale : 1.0f;
            const float impulseScale = pushing ? pass.softImpulseScale : 0.0f;
            const Float4 relative =
                HasB ? (vB - vA) * n + wB * normalB - wA * normalA : -(vA * n) - wA * normalA;
            const float vn = Sum3(relative);
            const float old = m.normalImpulse[i];
            const float total = std::max(
                old - m.normalMass[i] * massScale * (vn + bias) - impulseScale * old, 0.0f);
            const Float4 lambda = Splat(total - old);
            m.normalImpulse[i] = total;
            m.maxNormalImpulse[i] = std::max(m.maxNormalImpulse[i], total);
            totalNormalImpulse += total;
            vA -= n * (lambda * mA);
            wA -= Load(m.normalIA[i]) * lambda;
            if constexpr (HasB) {
                vB += n * (lambda * mB);
                wB += Load(m.normalIB[i]) * lambda;
            }
        }

        // A manifold that pushes nothing (a speculative pair still apart, or separating) and has
        // no friction impulse so far gets none: the Coulomb limit is zero. Most pairs of a fresh
        // burst are such, so the friction rows are skipped rather than solved to zero.
        const bool idle = totalNormalImpulse == 0 && m.tangentImpulse[0] == 0 &&
                          m.tangentImpulse[1] == 0 && m.twistImpulse == 0;
        if (idle) {
            Store(a.linear, vA);
            Store(a.angular, wA);
            if constexpr (HasB) {
                Store(b.linear, vB);
                Store(b.angular, wB);
            }
            return;
        }

        const float limit = pass.friction * totalNormalImpulse;
        for (int t = 0; t < 2; ++t) {
            const Float4 dir = Load(m.tangent[t]);
            const Float4 tangentA = Load(m.tangentA[t]);
            const Float4 relative = HasB
                                        ? (vB - vA) * dir + wB * Load(m.tangentB[t]) - wA * tangentA
                                        : -(vA * dir) - wA * tangentA;
            const float vt = Sum3(relative);
            const float old = m.tangentImpulse[t];
            const float total = std::clamp(old - m.tangentMass[t] * vt, -limit, limit);
            const Float4 lambda = Splat(total - old);
            m.tangentImpulse[t] = total;
            vA -= dir * (lambda * mA);
            wA -= Load(m.tangentIA[t]) * lambda;
            if constexpr (HasB) {
                vB += dir * (lambda * mB);
                wB += Load(m.tangentIB[t]) * lambda;
            }
        }
        {
            const float twistLimit = limit * m.twistRadius;
            const float spin = Sum3(HasB ? (wB - wA) * n : -(wA * n));
            const float old = m.twistImpulse;
            const float total = std::clamp(old - m.twistMass * spin, -twistLimit, twistLimit);
            const Float4 lambda = Splat(total - old);
            m.twistImpulse = total;
            wA -= Load(m.twistIA) * lambda;
            if constexpr (HasB) wB += Load(m.twistIB) * lambda;
        }

        Store(a.linear, vA);
        Store(a.angular, wA);
        if constexpr (HasB) {
            Store(b.linear, vB);
            Store(b.angular, wB);
        } else {
            (void)mB;
        }
    }
};

void DebrisWorld::WarmStartShared() {
    ForEachManifold(&ContactBatch::manifolds, false, [&](const Manifold& m) {
        ManifoldSolver::WarmStart<true>(m, solverBodies[m.solverA], solverBodies[m.solverB]);
    });
    // A sleeping partner is the static stand-in too: zero inverse mass and inertia, so it stays
    // at rest.
    solverBodies[0] = {};
}

void DebrisWorld::WarmStartBatch(std::uint32_t batch) {
    for (const Manifold& m : batches[batch].innerManifolds)
        ManifoldSolver::WarmStart<true>(m, solverBodies[m.solverA], solverBodies[m.solverB]);
    for (const Manifold& m : batches[batch].staticManifolds)
        ManifoldSolver::WarmStart<false>(m, solverBodies[m.solverA], solverBodies[0]);
}

// Soft contacts: the push-out of an overlap is a damped spring (contactHertz,
// contactDampingRatio) rather than a rigid correction, so deep piles do not jitter; a gap still
// open is speculative and may only be closed, not crossed, and a point within the slop is
// rigid, so an impact cannot press a resting box in. The relax pass (usePushout false) solves
// again without the push-out, so that little of its velocity is left behind.
DebrisWorld::SolverPass DebrisWorld::NextPass(float h, bool usePushout) {
    const float inverseH = 1.0f / h;
    const float omega = 2.0f * 3.14159265f * std::min(def.contactHertz, 0.25f * inverseH);
    const float a1 = 2.0f * def.contactDampingRatio + h * omega;
    const float a2 = h * omega * a1;
    const float a3 = 1.0f / (1.0f + a2);
    SolverPass pass{};
    pass.inverseH = inverseH;
    pass.biasRate = omega / a1;
    pass.softMassScale = a2 * a3;
    pass.softImpulseScale = a3;
    pass.maxPushout = def.maxPushoutSpeed;
    pass.friction = def.friction;
    pass.slop = def.linearSlop;
    pass.usePushout = usePushout;
    // Alternate the sweep direction: impulses then travel both up and down a pile.
    pass.backwards = (solvePass++ & 1) != 0;
    return pass;
}

void DebrisWorld::SolveStatics(std::uint32_t batch, const SolverPass& pass) {
    std::vector<Manifold>& list = batches[batch].staticManifolds;
    const std::size_t count = list.size();
    const auto solve = [&](auto usePushout) {
        for (std::size_t k = 0; k < count; ++k) {
            Manifold& m = list[pass.backwards ? count - 1 - k : k];
            ManifoldSolver::Solve<false, decltype(usePushout)::value>(m, solverBodies[m.solverA],
                                                                      solverBodies[0], pass);
        }
    };
    if (pass.usePushout) {
        solve(std::true_type{});
    } else {
        solve(std::false_type{});
    }
}

void DebrisWorld::SolveInner(std::uint32_t batch, const SolverPass& pass) {
    std::vector<Manifold>& list = batches[batch].innerManifolds;
    const std::size_t count = list.size();
    const auto solve = [&](auto usePushout) {
        for (std::size_t k = 0; k < count; ++k) {
            Manifold& m = list[pass.backwards ? count - 1 - k : k];
            ManifoldSolver::Solve<true, decltype(usePushout)::value>(m, solverBodies[m.solverA],
                                                                     solverBodies[m.solverB], pass);
        }
    };
    if (pass.usePushout) {
        solve(std::true_type{});
    } else {
        solve(std::false_type{});
    }
}

void DebrisWorld::SolveShared(const SolverPass& pass) {
    const auto solve = [&](auto usePushout) {
        ForEachManifold(&ContactBatch::manifolds, pass.backwards, [&](Manifold& m) {
            ManifoldSolver::Solve<true, decltype(usePushout)::value>(m, solverBodies[m.solverA],
                                                                     solverBodies[m.solverB], pass);
        });
    };
    if (pass.usePushout) {
        solve(std::true_type{});
    } else {
        solve(std::false_type{});
    }
    solverBodies[0] = {};
}

void DebrisWorld::ApplyRestitution() {
    const float e = def.restitution;
    if (e <= 0) return;
    const float threshold = -def.restitutionThreshold;
    const auto restitute = [&](Manifold& m, bool hasB) {
        SolverBody& a = solverBodies[m.solverA];
        SolverBody& b = solverBodies[hasB ? m.solverB : 0];
        const glm::vec3 n(m.normal);
        for (int i = 0; i < m.pointCount; ++i) {
            if (m.approachSpeed[i] > threshold || m.maxNormalImpulse[i] <= 0) continue;
            const glm::vec3 normalA(m.normalA[i]);
            const glm::vec3 normalB(m.normalB[i]);
            const float vn = glm::dot(glm::vec3(b.linear - a.linear), n) +
                             glm::dot(glm::vec3(b.angular), normalB) -
                             glm::dot(glm::vec3(a.angular), normalA);
            float lambda = -m.normalMass[i] * (vn + e * m.approachSpeed[i]);
            const float total = std::max(m.normalImpulse[i] + lambda, 0.0f);
            lambda = total - m.normalImpulse[i];
            m.normalImpulse[i] = total;
            a.linear -= m.normal * (lambda * m.inverseMassA);
            a.angular -= m.normalIA[i] * lambda;
            b.linear += m.normal * (lambda * m.inverseMassB);
            b.angular += m.normalIB[i] * lambda;
        }
    };
    ForEachManifold(&ContactBatch::manifolds, false, [&](Manifold& m) { restitute(m, true); });
    ForEachManifold(&ContactBatch::innerManifolds, false, [&](Manifold& m) { restitute(m, true); });
    ForEachManifold(&ContactBatch::staticManifolds, false,
                    [&](Manifold& m) { restitute(m, false); });
    solverBodies[0] = {};
}

} // namespace engine
