// The debris world's contact phase: candidate pairs from the grid, box manifolds warm-started
// from the previous step, and the sequential-impulse passes that solve them.

#include "engine/entities/physics/debris_world.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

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

std::uint64_t MixKey(std::uint64_t key) noexcept { return key * 0x9E3779B97F4A7C15ull; }

}  // namespace

void DebrisWorld::FindContacts(float h) {
    manifolds_.clear();
    staticManifolds_.clear();
    // Grow the empty buffer up front (a fresh burst has some four manifolds per body), so
    // manifolds are never copied by a reallocation mid-step.
    const std::size_t expected = 4 * awake_.size() + 64;
    if (manifolds_.capacity() < expected) manifolds_.reserve(expected);
    if (staticManifolds_.capacity() < expected) staticManifolds_.reserve(expected);
    const float maxSpeculative = def_.maxSpeculativeDistance;
    const float tolerance = 0.5f * def_.linearSlop;
    const float separatingSpeed = 3.0f * glm::length(def_.gravity) * h + 0.1f;
    const std::uint32_t count = static_cast<std::uint32_t>(awake_.size());
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::uint32_t slot = awake_[k];
        const glm::vec3 position = positions_[slot];
        const float radius = boundingRadii_[slot];
        const glm::vec3 velocity = solverBodies_[k + 1].linear;
        const glm::vec3 spin = solverBodies_[k + 1].angular;
        const bool fast = glm::dot(velocity, velocity) > def_.wakeSpeed * def_.wakeSpeed ||
                          glm::dot(spin, spin) * radius * radius > def_.wakeSpeed * def_.wakeSpeed;
        const debris::OrientedBox box = BoxOf(slot);
        const Cell centre = cells_[slot];

        // How fast a corner can move: spin matters as much as speed for a tumbling cube.
        const float cornerSpeed = std::sqrt(glm::dot(spin, spin)) * radius;

        // Statics are few (a floor, some walls): test each against the body's swept box.
        const float speed = std::sqrt(glm::dot(velocity, velocity));
        const float staticMargin = def_.speculativeDistance + (speed + cornerSpeed) * h;
        const glm::vec3 half = AabbHalfSize(box.axes, box.halfExtents) + staticMargin;
        for (std::uint32_t s = 0; s < statics_.size(); ++s) {
            const StaticBox& fixed = statics_[s];
            if (!fixed.alive) continue;
            if (position.x + half.x < fixed.aabbMin.x || position.x - half.x > fixed.aabbMax.x ||
                position.y + half.y < fixed.aabbMin.y || position.y - half.y > fixed.aabbMax.y ||
                position.z + half.z < fixed.aabbMin.z || position.z - half.z > fixed.aabbMax.z) {
                continue;
            }
            debris::BoxManifold found;
            if (debris::CollideBoxes(box, fixed.box, staticMargin, tolerance, found, true)) {
                AddManifold(slot, NoBody, s, found, h);
            }
        }

        for (int dz = -1; dz <= 1; ++dz) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const Cell cell{centre.x + dx, centre.y + dy, centre.z + dz};
                    for (std::uint32_t other = bucketHeads_[BucketOf(cell)]; other != NoBody;
                         other = nextInBucket_[other]) {
                        if (other == slot || !(cells_[other] == cell)) continue;
                        const std::uint32_t otherAwake = awakeIndex_[other];
                        // An awake pair is taken once, from its body listed first.
                        if (otherAwake != NotAwake && otherAwake < k) continue;
                        const glm::vec3 d = positions_[other] - position;
                        const float distanceSq = glm::dot(d, d);
                        // Most bodies of a crowded cell are out of reach even at the widest gap.
                        const float widestReach = radius + boundingRadii_[other] + maxSpeculative;
                        if (distanceSq > widestReach * widestReach) continue;
                        const glm::vec3 otherVelocity = otherAwake == NotAwake
                                                            ? glm::vec3(0.0f)
                                                            : solverBodies_[otherAwake + 1].linear;
                        // Widen the contact gap by how far the pair closes in one step.
                        const float distance = std::sqrt(distanceSq);
                        const float linearClosing =
                            distance > 0 ? -glm::dot(otherVelocity - velocity, d) / distance : 0.0f;
                        float spinning = cornerSpeed;
                        if (otherAwake != NotAwake) {
                            const glm::vec3 otherSpin = solverBodies_[otherAwake + 1].angular;
                            spinning += std::sqrt(glm::dot(otherSpin, otherSpin)) *
                                        boundingRadii_[other];
                        }
                        // Flying apart faster than a step of gravity could turn round: no
                        // contact this step (a fresh burst is full of such touching pairs).
                        if (linearClosing + spinning < -separatingSpeed) continue;
                        const float closing = std::max(linearClosing, 0.0f) + spinning;
                        const float margin =
                            std::min(def_.speculativeDistance + closing * h, maxSpeculative);
                        const float reach = radius + boundingRadii_[other] + margin;
                        if (distanceSq > reach * reach) continue;

                        debris::BoxManifold found;
                        const bool selfFirst = slot < other;
                        const debris::OrientedBox otherBox = BoxOf(other);
                        const bool hit =
                            selfFirst ? debris::CollideBoxes(box, otherBox, margin, tolerance, found)
                                      : debris::CollideBoxes(otherBox, box, margin, tolerance, found);
                        if (!hit) continue;
                        AddManifold(selfFirst ? slot : other, selfFirst ? other : slot, NoBody,
                                    found, h);
                        if (otherAwake == NotAwake && fast) toWake_.push_back(other);
                    }
                }
            }
        }
    }
}

void DebrisWorld::AddManifold(std::uint32_t slotA, std::uint32_t slotB, std::uint32_t staticIndex,
                              const debris::BoxManifold& found, float h) {
    (void)h;
    const bool isStatic = slotB == NoBody;
    Manifold& m = manifolds_.emplace_back();
    m.key = (std::uint64_t{slotA} << 32) | (isStatic ? (StaticKeyBit | staticIndex) : slotB);
    m.generationA = generations_[slotA];
    m.generationB = isStatic ? statics_[staticIndex].generation : generations_[slotB];
    const std::uint32_t awakeA = awakeIndex_[slotA];
    const std::uint32_t awakeB = isStatic ? NotAwake : awakeIndex_[slotB];
    m.solverA = awakeA == NotAwake ? 0 : awakeA + 1;
    m.solverB = awakeB == NotAwake ? 0 : awakeB + 1;
    m.inverseMassA = m.solverA ? inverseMasses_[slotA] : 0.0f;
    m.inverseMassB = m.solverB ? inverseMasses_[slotB] : 0.0f;
    m.normal = found.normal;
    TangentBasis(m.normal, m.tangent[0], m.tangent[1]);
    m.pointCount = found.pointCount;

    const glm::vec3 centreA = positions_[slotA];
    const glm::vec3 centreB = isStatic ? statics_[staticIndex].box.centre : positions_[slotB];
    const glm::quat toLocalA = glm::conjugate(rotations_[slotA]);
    const glm::mat3& inertiaA = solverInertias_[m.solverA];
    const glm::mat3& inertiaB = solverInertias_[m.solverB];
    const SolverBody& bodyA = solverBodies_[m.solverA];
    const SolverBody& bodyB = solverBodies_[m.solverB];
    const float massSum = m.inverseMassA + m.inverseMassB;

    glm::vec3 centre(0.0f);
    for (int i = 0; i < m.pointCount; ++i) {
        SolverPoint& p = m.points[i];
        const glm::vec3 point = found.points[i].point;
        centre += point;
        const glm::vec3 rA = point - centreA;
        const glm::vec3 rB = point - centreB;
        p.localAnchorA = toLocalA * rA;
        p.separation = found.points[i].separation;
        stats_.deepestPenetration = std::max(stats_.deepestPenetration, -p.separation);

        p.normalA = glm::cross(rA, m.normal);
        p.normalB = glm::cross(rB, m.normal);
        p.normalIA = inertiaA * p.normalA;
        p.normalIB = inertiaB * p.normalB;
        const float kNormal =
            massSum + glm::dot(p.normalA, p.normalIA) + glm::dot(p.normalB, p.normalIB);
        p.normalMass = kNormal > 0 ? 1.0f / kNormal : 0.0f;
        p.normalImpulse = 0;
        p.maxNormalImpulse = 0;
        p.approachSpeed = glm::dot(bodyB.linear - bodyA.linear, m.normal) +
                          glm::dot(bodyB.angular, p.normalB) - glm::dot(bodyA.angular, p.normalA);
    }

    ManifoldFriction& f = m.friction;
    centre /= static_cast<float>(m.pointCount);
    const glm::vec3 rA = centre - centreA;
    const glm::vec3 rB = centre - centreB;
    for (int t = 0; t < 2; ++t) {
        f.tangentA[t] = glm::cross(rA, m.tangent[t]);
        f.tangentB[t] = glm::cross(rB, m.tangent[t]);
        f.tangentIA[t] = inertiaA * f.tangentA[t];
        f.tangentIB[t] = inertiaB * f.tangentB[t];
        const float k = massSum + glm::dot(f.tangentA[t], f.tangentIA[t]) +
                        glm::dot(f.tangentB[t], f.tangentIB[t]);
        f.tangentMass[t] = k > 0 ? 1.0f / k : 0.0f;
        f.tangentImpulse[t] = 0;
    }
    f.twistIA = inertiaA * m.normal;
    f.twistIB = inertiaB * m.normal;
    const float kTwist = glm::dot(m.normal, f.twistIA) + glm::dot(m.normal, f.twistIB);
    f.twistMass = kTwist > 0 ? 1.0f / kTwist : 0.0f;
    f.twistImpulse = 0;
    f.twistRadius = 0;
    for (int i = 0; i < m.pointCount; ++i) {
        f.twistRadius += glm::length(found.points[i].point - centre);
    }
    f.twistRadius /= static_cast<float>(m.pointCount);

    WarmStart(m);
    stats_.contactPoints += static_cast<std::uint32_t>(m.pointCount);
    if (isStatic) {
        staticManifolds_.push_back(static_cast<std::uint32_t>(manifolds_.size() - 1));
        ++stats_.staticPairs;
    } else {
        ++stats_.bodyPairs;
    }
}

void DebrisWorld::WarmStart(Manifold& m) const {
    if (previousManifolds_.empty()) return;
    const std::size_t mask = warmStartIndex_.size() - 1;
    for (std::size_t probe = MixKey(m.key) >> 40;; ++probe) {
        const std::uint32_t index = warmStartIndex_[probe & mask];
        if (index == NoBody) return;
        const Manifold& old = previousManifolds_[index];
        if (old.key != m.key) continue;
        if (old.generationA != m.generationA || old.generationB != m.generationB ||
            glm::dot(old.normal, m.normal) < 0.95f) {
            return;
        }
        // Same pair: each point takes the impulse of the old point nearest to it on a.
        const glm::vec3 e = halfExtents_[static_cast<std::uint32_t>(m.key >> 32)];
        const float match = 0.25f * std::min(e.x, std::min(e.y, e.z));
        for (int i = 0; i < m.pointCount; ++i) {
            SolverPoint& p = m.points[i];
            float bestSq = match * match;
            int best = -1;
            for (int j = 0; j < old.pointCount; ++j) {
                const glm::vec3 d = old.points[j].localAnchorA - p.localAnchorA;
                const float dSq = glm::dot(d, d);
                if (dSq < bestSq) {
                    bestSq = dSq;
                    best = j;
                }
            }
            if (best >= 0) p.normalImpulse = old.points[best].normalImpulse;
        }
        m.friction.tangentImpulse[0] = old.friction.tangentImpulse[0];
        m.friction.tangentImpulse[1] = old.friction.tangentImpulse[1];
        m.friction.twistImpulse = old.friction.twistImpulse;
        return;
    }
}

void DebrisWorld::BuildWarmStartIndex() {
    std::size_t size = 64;
    while (size < previousManifolds_.size() * 2) size *= 2;
    warmStartIndex_.assign(size, NoBody);
    const std::size_t mask = size - 1;
    for (std::uint32_t i = 0; i < previousManifolds_.size(); ++i) {
        std::size_t probe = MixKey(previousManifolds_[i].key) >> 40;
        while (warmStartIndex_[probe & mask] != NoBody) ++probe;
        warmStartIndex_[probe & mask] = i;
    }
}

void DebrisWorld::ApplyWarmStart() {
    for (Manifold& m : manifolds_) {
        SolverBody& a = solverBodies_[m.solverA];
        SolverBody& b = solverBodies_[m.solverB];
        const ManifoldFriction& f = m.friction;
        glm::vec3 impulse = m.tangent[0] * f.tangentImpulse[0] + m.tangent[1] * f.tangentImpulse[1];
        glm::vec3 angularA = f.tangentIA[0] * f.tangentImpulse[0] +
                             f.tangentIA[1] * f.tangentImpulse[1] + f.twistIA * f.twistImpulse;
        glm::vec3 angularB = f.tangentIB[0] * f.tangentImpulse[0] +
                             f.tangentIB[1] * f.tangentImpulse[1] + f.twistIB * f.twistImpulse;
        for (int i = 0; i < m.pointCount; ++i) {
            const SolverPoint& p = m.points[i];
            impulse += m.normal * p.normalImpulse;
            angularA += p.normalIA * p.normalImpulse;
            angularB += p.normalIB * p.normalImpulse;
        }
        a.linear -= impulse * m.inverseMassA;
        a.angular -= angularA;
        b.linear += impulse * m.inverseMassB;
        b.angular += angularB;
        // The static stand-in has zero inverse mass and inertia, so it stays at rest.
    }
}

// Soft contacts: the push-out of an overlap is a damped spring (contactHertz,
// contactDampingRatio) rather than a rigid correction, so deep piles do not jitter; a gap still
// open is speculative and may only be closed, not crossed, and a point within the slop is
// rigid, so an impact cannot press a resting box in. The relax pass (usePushout false) solves
// again without the push-out, so that little of its velocity is left behind.
void DebrisWorld::SolveContacts(float h, bool usePushout) {
    const float inverseH = 1.0f / h;
    const float omega = 2.0f * 3.14159265f * std::min(def_.contactHertz, 0.25f * inverseH);
    const float a1 = 2.0f * def_.contactDampingRatio + h * omega;
    const float a2 = h * omega * a1;
    const float a3 = 1.0f / (1.0f + a2);
    const float biasRate = omega / a1;
    const float softMassScale = a2 * a3;
    const float softImpulseScale = a3;
    const float maxPushout = def_.maxPushoutSpeed;
    const float friction = def_.friction;
    const float slop = def_.linearSlop;
    // Alternate the sweep direction: impulses then travel both up and down a pile.
    const bool backwards = (solvePass_++ & 1) != 0;
    const auto solve = [&](Manifold& m) {
        SolverBody& a = solverBodies_[m.solverA];
        SolverBody& b = solverBodies_[m.solverB];
        glm::vec3 vA = a.linear;
        glm::vec3 wA = a.angular;
        glm::vec3 vB = b.linear;
        glm::vec3 wB = b.angular;
        const glm::vec3 n = m.normal;
        const float mA = m.inverseMassA;
        const float mB = m.inverseMassB;
        const float moved = glm::dot(b.deltaPosition - a.deltaPosition, n);

        float totalNormalImpulse = 0;
        for (int sweep = 0; sweep < m.pointCount; ++sweep) {
            // Alternate the order of the corners too, so an impact is shared out between them.
            const int i = backwards ? m.pointCount - 1 - sweep : sweep;
            SolverPoint& p = m.points[i];
            const float s = p.separation + moved + glm::dot(b.deltaRotation, p.normalB) -
                            glm::dot(a.deltaRotation, p.normalA);
            float bias = 0;
            float massScale = 1;
            float impulseScale = 0;
            if (s > 0) {
                bias = s * inverseH;  // speculative: may close the gap, no more
            } else if (s < -slop && usePushout) {
                bias = std::max(biasRate * s, -maxPushout);
                massScale = softMassScale;
                impulseScale = softImpulseScale;
            }
            const float vn = glm::dot(vB - vA, n) + glm::dot(wB, p.normalB) - glm::dot(wA, p.normalA);
            float lambda = -p.normalMass * massScale * (vn + bias) - impulseScale * p.normalImpulse;
            const float total = std::max(p.normalImpulse + lambda, 0.0f);
            lambda = total - p.normalImpulse;
            p.normalImpulse = total;
            p.maxNormalImpulse = std::max(p.maxNormalImpulse, total);
            totalNormalImpulse += total;
            vA -= n * (lambda * mA);
            wA -= p.normalIA * lambda;
            vB += n * (lambda * mB);
            wB += p.normalIB * lambda;
        }

        ManifoldFriction& f = m.friction;
        const float limit = friction * totalNormalImpulse;
        for (int t = 0; t < 2; ++t) {
            const glm::vec3 dir = m.tangent[t];
            const float vt =
                glm::dot(vB - vA, dir) + glm::dot(wB, f.tangentB[t]) - glm::dot(wA, f.tangentA[t]);
            float lambda = -f.tangentMass[t] * vt;
            const float total = std::clamp(f.tangentImpulse[t] + lambda, -limit, limit);
            lambda = total - f.tangentImpulse[t];
            f.tangentImpulse[t] = total;
            vA -= dir * (lambda * mA);
            wA -= f.tangentIA[t] * lambda;
            vB += dir * (lambda * mB);
            wB += f.tangentIB[t] * lambda;
        }
        {
            const float twistLimit = limit * f.twistRadius;
            const float spin = glm::dot(wB - wA, n);
            float lambda = -f.twistMass * spin;
            const float total = std::clamp(f.twistImpulse + lambda, -twistLimit, twistLimit);
            lambda = total - f.twistImpulse;
            f.twistImpulse = total;
            wA -= f.twistIA * lambda;
            wB += f.twistIB * lambda;
        }

        a.linear = vA;
        a.angular = wA;
        b.linear = vB;
        b.angular = wB;
    };
    const std::size_t count = manifolds_.size();
    for (std::size_t index = 0; index < count; ++index) {
        solve(manifolds_[backwards ? count - 1 - index : index]);
    }
    // Static contacts once more, last: they carry a whole pile, and having the last word keeps
    // it out of the floor when one pass per sub-step has not spread an impact through it.
    for (const std::uint32_t index : staticManifolds_) solve(manifolds_[index]);
    solverBodies_[0] = {};
}

void DebrisWorld::ApplyRestitution() {
    const float e = def_.restitution;
    if (e <= 0) return;
    const float threshold = -def_.restitutionThreshold;
    for (Manifold& m : manifolds_) {
        SolverBody& a = solverBodies_[m.solverA];
        SolverBody& b = solverBodies_[m.solverB];
        for (int i = 0; i < m.pointCount; ++i) {
            SolverPoint& p = m.points[i];
            if (p.approachSpeed > threshold || p.maxNormalImpulse <= 0) continue;
            const float vn = glm::dot(b.linear - a.linear, m.normal) +
                             glm::dot(b.angular, p.normalB) - glm::dot(a.angular, p.normalA);
            float lambda = -p.normalMass * (vn + e * p.approachSpeed);
            const float total = std::max(p.normalImpulse + lambda, 0.0f);
            lambda = total - p.normalImpulse;
            p.normalImpulse = total;
            a.linear -= m.normal * (lambda * m.inverseMassA);
            a.angular -= p.normalIA * lambda;
            b.linear += m.normal * (lambda * m.inverseMassB);
            b.angular += p.normalIB * lambda;
        }
    }
    solverBodies_[0] = {};
}

}  // namespace engine
