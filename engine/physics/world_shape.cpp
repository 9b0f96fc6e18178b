// Placing collider shapes in the world and the exact tests behind ray casts and overlap queries.
#include "engine/physics/world_shape.h"

#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_internal {
namespace {

// Touching at a boundary counts even when rounding leaves a shape this far off.
constexpr float TouchTolerance = 1e-5f;

Vec3 AxisVector(int axis) {
    Vec3 v{0.0f};
    v[axis] = 1.0f;
    return v;
}

float DistanceSquaredToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ab = b - a;
    const float lengthSquared = glm::dot(ab, ab);
    // The projection of p on the segment, clamped so that points beyond an end measure to that
    // end. A segment of zero length takes t = 0 and measures to a, which is what a capsule without
    // a straight part needs.
    const float t =
        lengthSquared > 0.0f ? std::clamp(glm::dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const Vec3 closest = a + ab * t;
    return glm::dot(p - closest, p - closest);
}

// Entry of a ray (unit direction) into a ball whose inside does not hold the origin.
std::optional<SurfaceHit> RayEntersBall(const Vec3& center, float radius, const Ray& ray) {
    // Solves |m + t * direction| = radius for t. The direction is of unit length, so the equation
    // is t² + 2bt + c = 0 and its nearer root is -b - sqrt(b² - c). A ray starting 5 units before
    // the centre of a ball of radius 1 has b = -5 and c = 24, and enters at t = 4.
    const Vec3 m = ray.origin - center;
    const float b = glm::dot(m, ray.direction);
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f || b > 0.0f) return std::nullopt; // inside, or outside and heading away
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) return std::nullopt;
    // Rounding can put the root just below zero when the origin is almost on the surface; the hit
    // is then at the origin.
    const float t = std::max(-b - std::sqrt(discriminant), 0.0f);
    return SurfaceHit{t, NormalizedOrZero(ray.PointAt(t) - center)};
}

bool RayMissesBounds(const WorldShape& shape, const Ray& ray, float maxDistance) {
    // Narrows the stretch [near, far] of the ray that lies between each pair of bounding planes in
    // turn. It starts as [0, maxDistance], so bounds behind the origin or beyond the reach are
    // missed, while an origin inside the bounds is not a miss.
    float near = 0.0f;
    float far = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float o = ray.origin[i];
        const float d = ray.direction[i];
        // A ray parallel to these planes never crosses them, and dividing by d would be
        // meaningless; it misses unless it already runs between them.
        if (std::abs(d) < 1e-12f) {
            if (o < shape.boundsMin[i] || o > shape.boundsMax[i]) return true;
            continue;
        }
        float t1 = (shape.boundsMin[i] - o) / d;
        float t2 = (shape.boundsMax[i] - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        near = std::max(near, t1);
        far = std::min(far, t2);
        if (near > far) return true;
    }
    return false;
}

std::optional<SurfaceHit> RayEntersBox(const WorldShape& shape, const Ray& ray) {
    // In the box's own frame its faces line up with the axes. The conjugate undoes the rotation
    // only because PlaceInWorld normalizes it; turning the ray keeps lengths, so distances found
    // here are world distances.
    const Quat toLocal = glm::conjugate(shape.rotation);
    const Vec3 o = toLocal * (ray.origin - shape.center);
    const Vec3 d = toLocal * ray.direction;
    const Vec3& h = shape.halfExtents;
    if (std::abs(o.x) <= h.x && std::abs(o.y) <= h.y && std::abs(o.z) <= h.z) return std::nullopt;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(o[i]) > h[i]) return std::nullopt;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is inside the box once it has passed the last of its entry planes, so the
        // largest t1 is the entry and its axis names the face. With half extents of 1, a ray from
        // (-5, 0, 0) along +x gets enter 4, exit 6 and the normal (-1, 0, 0).
        if (t1 > enter) {
            enter = t1;
            enterAxis = i;
        }
        exit = std::min(exit, t2);
        if (enter > exit) return std::nullopt;
    }
    if (enter < 0.0f) return std::nullopt; // behind the origin
    // The face entered looks against the ray's travel along that axis.
    Vec3 normal = AxisVector(enterAxis) * (d[enterAxis] > 0.0f ? -1.0f : 1.0f);
    return SurfaceHit{enter, shape.rotation * normal};
}

std::optional<SurfaceHit> RayEntersCapsule(const WorldShape& shape, const Ray& ray) {
    const Vec3 a = shape.SegmentStart();
    const Vec3 b = shape.SegmentEnd();
    const float r = shape.radius;
    if (DistanceSquaredToSegment(ray.origin, a, b) <= r * r) return std::nullopt; // inside
    // The capsule is the union of a ball at each end and a cylinder between them. The origin is
    // outside all three, so the nearest of their entries is the entry into the whole.
    std::optional<SurfaceHit> best = RayEntersBall(a, r, ray);
    const auto keep = [&best](const std::optional<SurfaceHit>& hit) {
        if (hit && (!best || hit->distance < best->distance)) best = hit;
    };
    keep(RayEntersBall(b, r, ray));
    const Vec3 ab = b - a;
    const float length = glm::length(ab);
    // With its ends together the capsule is just a ball, already tested, and ab has no direction
    // to divide out.
    if (length > 1e-7f) {
        const Vec3 u = ab / length;
        const Vec3 m = ray.origin - a;
        // Taking away the parts along the axis turns the cylinder into a circle of radius r. What
        // is left of the direction is no longer of unit length, so unlike in RayEntersBall the
        // root is divided by qa.
        const Vec3 dPerp = ray.direction - u * glm::dot(ray.direction, u);
        const Vec3 mPerp = m - u * glm::dot(m, u);
        const float qa = glm::dot(dPerp, dPerp);
        const float qb = glm::dot(mPerp, dPerp);
        const float qc = glm::dot(mPerp, mPerp) - r * r;
        const float discriminant = qb * qb - qa * qc;
        // A ray parallel to the axis has qa near 0 and can enter only through the end balls.
        if (qa > 1e-12f && discriminant >= 0.0f) {
            const float t = (-qb - std::sqrt(discriminant)) / qa;
            const Vec3 p = ray.PointAt(t);
            const float s = glm::dot(p - a, u);
            // The quadratic describes an endless cylinder; a crossing past either end of the
            // segment is not on the capsule's wall, and there the balls decide.
            if (t >= 0.0f && s >= 0.0f && s <= length) {
                keep(SurfaceHit{t, NormalizedOrZero(p - (a + u * s))});
            }
        }
    }
    return best;
}

} // namespace

Vec3 WorldShape::SegmentStart() const noexcept {
    // halfSegment already has the scale applied, so only the rotation and centre are needed.
    return center - rotation * (AxisVector(axis) * halfSegment);
}

Vec3 WorldShape::SegmentEnd() const noexcept {
    return center + rotation * (AxisVector(axis) * halfSegment);
}

float WorldShape::Thickness() const noexcept {
    if (kind == ColliderShape::Box) return std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    return radius;
}

WorldPlacement PlaceInWorld(const SceneObject& object, const Vec3& localPoint) {
    // The same composition as the transform's matrices (scale, then rotation, then move, from
    // the object up to its root), without building them.
    WorldPlacement placement{localPoint, IdentityRotation, Vec3(1.0f)};
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        // Each level scales, turns and then moves the point into its parent's space; another order
        // would land elsewhere. Without rotation, the point (1, 0, 0) under scale 2 and position
        // (5, 0, 0) becomes (7, 0, 0).
        placement.point =
            o->LocalPosition() + o->LocalRotation() * (o->LocalScale() * placement.point);
        placement.rotation = o->LocalRotation() * placement.rotation;
        placement.scale = o->LocalScale() * placement.scale;
    }
    // Rounding builds up over the multiplied rotations, and the ray and ball tests rely on a unit
    // quaternion.
    placement.rotation = glm::normalize(placement.rotation);
    return placement;
}

WorldShape PlaceShape(const Collider& collider) {
    const WorldPlacement placement = PlaceInWorld(collider.Object(), collider.center);
    WorldShape shape;
    shape.kind = collider.Shape();
    shape.center = placement.point;
    shape.rotation = placement.rotation;
    // A mirroring (negative) scale must not give negative sizes. The centre was placed with the
    // signed scale, so it still moves to the mirrored side.
    const Vec3 scale = glm::abs(placement.scale);
    switch (shape.kind) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        shape.halfExtents = glm::abs(box.size * scale) * 0.5f;
        const Mat3 basis = glm::mat3_cast(shape.rotation);
        Vec3 extent{0.0f};
        // Each box axis adds its reach along every world axis, whichever way it points. A cube
        // with half extents of 0.5 turned 45° about y reaches 0.5 * 0.707 twice, about 0.707,
        // along x and z.
        for (int column = 0; column < 3; ++column)
            extent += glm::abs(basis[column]) * shape.halfExtents[column];
        shape.boundsMin = shape.center - extent;
        shape.boundsMax = shape.center + extent;
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        // The ball stays a ball under uneven scale by taking the largest one: radius 0.5 with
        // scale (1, 2, 1) becomes 1.
        shape.radius = std::abs(sphere.radius) * std::max({scale.x, scale.y, scale.z});
        shape.boundsMin = shape.center - Vec3(shape.radius);
        shape.boundsMax = shape.center + Vec3(shape.radius);
        break;
    }
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        // The value indexes vectors of three components below, so it is kept within 0 to 2.
        shape.axis = std::clamp(static_cast<int>(capsule.direction), 0, 2);
        const float along = scale[shape.axis];
        // The two axes other than the capsule's own, wrapping round: for axis 2 they are 0 and 1.
        const float across = std::max(scale[(shape.axis + 1) % 3], scale[(shape.axis + 2) % 3]);
        shape.radius = std::abs(capsule.radius) * across;
        // The height includes both round ends. At scale 1, height 2 and radius 0.5 leave a half
        // segment of 0.5; a height of 1 or less leaves 0, a ball.
        shape.halfSegment = std::max(std::abs(capsule.height) * along * 0.5f - shape.radius, 0.0f);
        // The ends are worked out from center, rotation, axis and halfSegment, so all four must be
        // set by now.
        const Vec3 a = shape.SegmentStart();
        const Vec3 b = shape.SegmentEnd();
        shape.boundsMin = glm::min(a, b) - Vec3(shape.radius);
        shape.boundsMax = glm::max(a, b) + Vec3(shape.radius);
        break;
    }
    }
    return shape;
}

std::optional<SurfaceHit> RayEnters(const WorldShape& shape, const Ray& ray,
                                    float maxDistance) noexcept {
    // The bounds enclose the shape, so missing them rules out a hit before the costlier exact
    // test.
    if (RayMissesBounds(shape, ray, maxDistance)) return std::nullopt;
    std::optional<SurfaceHit> hit;
    switch (shape.kind) {
    case ColliderShape::Box:
        hit = RayEntersBox(shape, ray);
        break;
    case ColliderShape::Sphere:
        hit = RayEntersBall(shape.center, shape.radius, ray);
        break;
    case ColliderShape::Capsule:
        hit = RayEntersCapsule(shape, ray);
        break;
    }
    // Bounds within reach do not mean the surface is, as at the corner of a ball's bounds, so the
    // exact distance is checked too.
    if (hit && hit->distance > maxDistance) return std::nullopt;
    return hit;
}

bool TouchesBall(const WorldShape& shape, const Vec3& center, float radius) noexcept {
    switch (shape.kind) {
    case ColliderShape::Box: {
        const Vec3 local = glm::conjugate(shape.rotation) * (center - shape.center);
        // The point of the box nearest to the ball's centre, in the box's frame. A centre inside
        // the box is its own nearest point, giving distance 0 and a touch.
        const Vec3 closest = glm::clamp(local, -shape.halfExtents, shape.halfExtents);
        return glm::length(local - closest) <= radius + TouchTolerance;
    }
    case ColliderShape::Sphere:
        return glm::length(center - shape.center) <= radius + shape.radius + TouchTolerance;
    case ColliderShape::Capsule:
        // A capsule is every point within its radius of the core segment, so the ball touches when
        // its centre is within both radii of that segment.
        return std::sqrt(
                   DistanceSquaredToSegment(center, shape.SegmentStart(), shape.SegmentEnd())) <=
               radius + shape.radius + TouchTolerance;
    }
    return false;
}

} // namespace engine::physics_internal
