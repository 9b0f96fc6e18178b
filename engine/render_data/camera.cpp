// Camera projections between the screen and the world.
#include "engine/render_data/camera.h"

#include "engine/assets/field_visitor.h"
#include "engine/render_data/screen.h"
#include "engine/scene/scene_object.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void Camera::Fields(FieldVisitor& visitor) {
    visitor.Field("fieldOfView", fieldOfView);
    visitor.Field("nearDistance", nearDistance);
    visitor.Field("farDistance", farDistance);
    visitor.Field("fitWidthAspect", fitWidthAspect);
}

Vec2 Camera::ScreenSize() const {
    return GetEngine().Module<Screen>().Size();
}

// Every projection here is built on this slope, so the matrix, the ray and the point conversions
// agree. The clamp to 1..179 degrees keeps the tangent positive and finite. With a 60° field the
// slope is tan(30°) = 0.577; a fit aspect of 1.6 on a screen of aspect 0.8 doubles it to 1.155.
float Camera::HalfHeightSlope() const {
    const float slope = Tan(0.5f * std::clamp(fieldOfView, 1.0f, 179.0f) * DegToRad);
    const Vec2 size = ScreenSize();
    const float aspect = size.y > 0.0f ? size.x / size.y : 1.0f;
    // A screen narrower than the fit aspect sees as wide as that one would: more sky and ground
    // instead of less of the sides. At most a 170° field, whatever the screen.
    if (fitWidthAspect > 0.0f && aspect > 0.0f && aspect < fitWidthAspect)
        return std::min(slope * fitWidthAspect / aspect, Tan(85.0f * DegToRad));
    return slope;
}

Mat4 Camera::ViewMatrix() const {
    const Vec3 eye = Object().Position();
    const Quat rotation = Object().Rotation();
    return glm::lookAtLH(eye, eye + rotation * WorldForward, rotation * WorldUp);
}

Mat4 Camera::ProjectionMatrix() const {
    const Vec2 size = ScreenSize();
    // The near plane must lie above zero and the far plane beyond it, or the perspective matrix
    // would divide by zero.
    const float near = std::max(nearDistance, 1e-4f);
    const float far = std::max(farDistance, near * 1.001f);
    // The slope is turned back into a full angle because glm takes the whole vertical field in
    // radians.
    return glm::perspectiveLH_NO(2.0f * Atan(HalfHeightSlope()), size.x / size.y, near, far);
}

Ray Camera::ScreenPointToRay(const Vec2& pixels) const {
    const Vec2 size = ScreenSize();
    const float slope = HalfHeightSlope();
    // Maps pixels 0..size to -1..1, so the screen's centre becomes 0.
    const Vec2 ndc = pixels / size * 2.0f - 1.0f;
    // Direction in view space for one unit of depth.
    const Vec3 perUnitDepth{ndc.x * slope * size.x / size.y, ndc.y * slope, 1.0f};
    const Quat rotation = Object().Rotation();
    // The direction has z = 1, so scaling it by the near distance before it is normalized puts the
    // origin on the near plane.
    const Vec3 origin =
        Object().Position() + rotation * (perUnitDepth * std::max(nearDistance, 0.0f));
    return Ray{origin, glm::normalize(rotation * perUnitDepth)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec2 size = ScreenSize();
    const float slope = HalfHeightSlope();
    // The conjugate of a unit quaternion is its inverse, which takes the offset from world axes to
    // the camera's.
    const Vec3 view = glm::conjugate(Object().Rotation()) * (world - Object().Position());
    // A depth near zero is pushed out to 1e-6 with its sign kept, so the divisions stay finite.
    // The returned z is the untouched depth.
    const float depth = std::abs(view.z) < 1e-6f ? std::copysign(1e-6f, view.z) : view.z;
    const Vec2 ndc{view.x / (depth * slope * size.x / size.y), view.y / (depth * slope)};
    const Vec2 pixels = (ndc + 1.0f) * 0.5f * size;
    return {pixels.x, pixels.y, view.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& pixelsAndDepth) const {
    const Vec2 size = ScreenSize();
    const float slope = HalfHeightSlope();
    const Vec2 ndc = Vec2(pixelsAndDepth) / size * 2.0f - 1.0f;
    const float depth = pixelsAndDepth.z;
    // Undoes WorldToScreenPoint: the sideways offsets grow with depth, which is measured along
    // forward and not along the ray.
    const Vec3 view{ndc.x * slope * size.x / size.y * depth, ndc.y * slope * depth, depth};
    return Object().Position() + Object().Rotation() * view;
}

} // namespace engine
