#pragma once
// A half-line in world space: what a camera casts through a screen point and what the physics
// world's ray cast follows.

#include "engine/math/math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction = WorldForward; ///< unit length when made by the engine

    /// The point `distance` units along the ray.
    [[nodiscard]] Vec3 PointAt(float distance) const noexcept {
        return origin + direction * distance;
    }
};

} // namespace engine
