#pragma once
// A collider's shape placed in the world (scale applied), and the exact ray and ball tests the
// queries use. Internal to engine/physics; no Bullet here.

#include "engine/math/math.h"
#include "engine/math/ray.h"
#include "engine/physics/collider.h"

#include <optional>

namespace engine::physics_internal {

struct WorldShape {
    ColliderShape kind = ColliderShape::Box;
    Vec3 center{0.0f}; ///< world centre of the shape
    Quat rotation = IdentityRotation;
    Vec3 halfExtents{0.5f};   ///< box: half edge lengths along its own axes
    float radius = 0.5f;      ///< sphere and capsule
    float halfSegment = 0.0f; ///< capsule: half the length of its straight part
    int axis = 1;             ///< capsule: 0, 1, 2 for its local x, y, z
    Vec3 boundsMin{0.0f};     ///< world axis-aligned bounds
    Vec3 boundsMax{0.0f};

    /// Capsule: the ends of its core segment.
    [[nodiscard]] Vec3 SegmentStart() const noexcept;
    [[nodiscard]] Vec3 SegmentEnd() const noexcept;
    /// Box: its smallest half extent; sphere and capsule: the radius.
    [[nodiscard]] float Thickness() const noexcept;
};

/// Where a point given in an object's local space is in the world, with the object's world
/// rotation and scale: one walk up the tree instead of one per question.
struct WorldPlacement {
    Vec3 point{0.0f};
    Quat rotation = IdentityRotation;
    Vec3 scale{1.0f};
};
[[nodiscard]] WorldPlacement PlaceInWorld(const SceneObject& object,
                                          const Vec3& localPoint = Vec3(0.0f));

/// The shape of `collider` as its object's current transform places it.
[[nodiscard]] WorldShape PlaceShape(const Collider& collider);

struct SurfaceHit {
    float distance = 0.0f;
    Vec3 normal{0.0f};
};

/// Where a ray with a unit direction enters the shape, within `maxDistance`; nothing when it
/// misses or starts inside.
[[nodiscard]] std::optional<SurfaceHit> RayEnters(const WorldShape& shape, const Ray& ray,
                                                  float maxDistance) noexcept;

/// The shape and the ball share at least one point (touching counts).
[[nodiscard]] bool TouchesBall(const WorldShape& shape, const Vec3& center, float radius) noexcept;

} // namespace engine::physics_internal
