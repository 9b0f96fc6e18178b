// The two rotation formulas the explosion's placement and push are written in, kept here so both
// systems (and their tests) compute exactly the same single-precision results.
#pragma once

#include "engine/math/math.h"

#include <cmath>

namespace game {

/// Turns `v` by the unit quaternion `q`: with u = (q.x, q.y, q.z) and t = 2 (u × v), the result
/// is v + q.w t + u × t.
[[nodiscard]] inline engine::Vec3 RotateVector(const engine::Quat& q,
                                               const engine::Vec3& v) noexcept {
    const engine::Vec3 u{q.x, q.y, q.z};
    const engine::Vec3 t = 2.0f * glm::cross(u, v);
    return v + q.w * t + glm::cross(u, t);
}

/// The turn by `degrees` about the vertical axis: (0, sin a, 0, cos a) with a = degrees × π/180
/// / 2.
[[nodiscard]] inline engine::Quat HeadingRotation(float degrees) noexcept {
    const float half = degrees * engine::DegToRad * 0.5f;
    return engine::Quat(engine::Cos(half), 0.0f, engine::Sin(half), 0.0f);
}

} // namespace game
