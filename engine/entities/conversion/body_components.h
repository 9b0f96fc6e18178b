// The components of an entity rigid body, as the debris solver's binding (DebrisPhysicsSystem)
// and the scene conversion see them: placement, size, velocities, mass, box, and the colour the
// renderer draws the box in.
//
// An entity with BodyPosition, BodyRotation and BodyBox is a body. With a BodyMass it is dynamic
// (it also carries BodyVelocity): the solver moves it and writes BodyPosition, BodyRotation and
// BodyVelocity back while it is awake. Without a BodyMass it is static (the level floor's entity
// copy): the solver takes its placement once, when it first sees it.
#pragma once

#include "engine/assets/colour.h"
#include "engine/math/math.h"

namespace engine {

/// World position of the body's origin, units.
struct BodyPosition {
    static constexpr const char* ComponentName = "BodyPosition";
    Vec3 Value{0.0f};
};

/// World rotation of the body (unit quaternion).
struct BodyRotation {
    static constexpr const char* ComponentName = "BodyRotation";
    Quat Value{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The body's size as a 4×4 scale matrix: diagonal (x, y, z, 1), every other entry 0. The box
/// is BodyBox scaled by it (a cube of 0.12 units is a unit BodyBox with diagonal 0.12). A body
/// without one has scale 1.
struct BodyScaleMatrix {
    static constexpr const char* ComponentName = "BodyScaleMatrix";
    Mat4 Value{1.0f};
};

/// Velocities of a dynamic body.
struct BodyVelocity {
    static constexpr const char* ComponentName = "BodyVelocity";
    Vec3 Linear{0.0f};  ///< units/s
    Vec3 Angular{0.0f}; ///< rad/s, world frame
};

/// Mass of a dynamic body; a body without one is static.
struct BodyMass {
    static constexpr const char* ComponentName = "BodyMass";
    float Value = 1.0f; ///< kg (> 0)
};

/// The body's box collider in the body's own frame, before BodyScaleMatrix: the box's centre
/// sits at BodyPosition + BodyRotation × (scale × Center).
struct BodyBox {
    static constexpr const char* ComponentName = "BodyBox";
    Vec3 Center{0.0f}; ///< units, relative to BodyPosition
    Vec3 Size{1.0f};   ///< full edge lengths, units
};

/// The colour a body's box is drawn in (a voxel model's cube colours).
struct BodyColour {
    static constexpr const char* ComponentName = "BodyColour";
    Colour Value;
};

/// The half extents of a body's box in world units: half of |scale diagonal| × Size.
[[nodiscard]] inline Vec3 BodyHalfExtents(const BodyBox& box, const Mat4& scale) noexcept {
    const Vec3 diagonal{scale[0][0], scale[1][1], scale[2][2]};
    return 0.5f * glm::abs(diagonal * box.Size);
}

/// The box centre's offset from BodyPosition in the body's frame (before its rotation).
[[nodiscard]] inline Vec3 BodyCenterOffset(const BodyBox& box, const Mat4& scale) noexcept {
    return Vec3{scale[0][0], scale[1][1], scale[2][2]} * box.Center;
}

} // namespace engine
