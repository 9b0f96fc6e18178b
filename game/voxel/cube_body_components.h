// The rigid-body components a voxel cube carries: its placement, its size, its velocities, its
// mass and its box. They mirror the entity physics' body components: the binding of the debris
// solver (engine/entities/physics) to the entity world reads and writes exactly these fields, and
// once the engine declares its own body components these become aliases of them.
#pragma once

#include "engine/math/math.h"

namespace game {

/// World position of the body's origin, units.
struct BodyPosition {
    static constexpr const char* ComponentName = "BodyPosition";
    engine::Vec3 Value{0.0f};
};

/// World rotation of the body (unit quaternion).
struct BodyRotation {
    static constexpr const char* ComponentName = "BodyRotation";
    engine::Quat Value{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The body's size as a 4×4 scale matrix: diagonal (x, y, z, 1), every other entry 0. The box is
/// BodyBox scaled by it.
struct BodyScaleMatrix {
    static constexpr const char* ComponentName = "BodyScaleMatrix";
    engine::Mat4 Value{1.0f};
};

/// Velocities of a dynamic body.
struct BodyVelocity {
    static constexpr const char* ComponentName = "BodyVelocity";
    engine::Vec3 Linear{0.0f};   ///< units/s
    engine::Vec3 Angular{0.0f};  ///< rad/s, world frame
};

/// Mass of a dynamic body; a body without one (the floor's copy) is static.
struct BodyMass {
    static constexpr const char* ComponentName = "BodyMass";
    float Value = 1.0f;  ///< kg
};

/// The body's box collider, in the body's own frame before BodyScaleMatrix.
struct BodyBox {
    static constexpr const char* ComponentName = "BodyBox";
    engine::Vec3 Center{0.0f};  ///< units, relative to BodyPosition
    engine::Vec3 Size{1.0f};    ///< full edge lengths, units
};

} // namespace game
