#pragma once
// A camera on a scene object: it looks along its object's forward (+z) with its object's up,
// in the left-handed world (x right, y up, z forward). Screen points are in pixels with the
// origin at the bottom-left corner of the Engine's Screen.

#include "engine/math/math.h"
#include "engine/math/ray.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Camera final : public Behaviour {
public:
    // --- authored ---
    float fieldOfView = 60.0f;   ///< vertical, degrees (kept within 1..179)
    float nearDistance = 0.3f;   ///< units in front of the camera where the view begins
    float farDistance = 1000.0f; ///< units in front of the camera where it ends
    /// Width over height of the narrowest screen that keeps the vertical field of view; on a
    /// narrower (taller) screen the field grows so that the view is as wide as on that one.
    /// 0: the vertical field always holds.
    float fitWidthAspect = 0.0f;

    // --- the screen ---
    /// The Engine's screen size in pixels.
    [[nodiscard]] Vec2 ScreenSize() const;

    // --- matrices, for the renderer ---
    /// World to view space: x right, y up, z the distance in front of the camera.
    [[nodiscard]] Mat4 ViewMatrix() const;
    /// View to clip space, depth mapped to -1..1 between the near and far distances.
    [[nodiscard]] Mat4 ProjectionMatrix() const;

    // --- screen and world ---
    /// The ray from the near plane through the screen point (pixels), with a unit direction.
    [[nodiscard]] Ray ScreenPointToRay(const Vec2& pixels) const;
    /// Pixels of the world point, with z its depth in units along the camera's forward. A depth of
    /// zero or less means the point is not in front of the camera and x, y tell nothing.
    [[nodiscard]] Vec3 WorldToScreenPoint(const Vec3& world) const;
    /// The world point at screen pixels (x, y) and depth z along the camera's forward.
    [[nodiscard]] Vec3 ScreenToWorldPoint(const Vec3& pixelsAndDepth) const;

    void Fields(FieldVisitor& visitor) override;

private:
    [[nodiscard]] float HalfHeightSlope() const; // tan(half the vertical field of view)
};

} // namespace engine
