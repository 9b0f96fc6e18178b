// The world's rotation and blending conventions (see math.h).
#include "engine/math/math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

// The double-precision functions round correctly in practice on both C libraries; the one
// rounding to float afterwards is exact arithmetic, so every platform gets the same bits.
float Sin(float radians) noexcept {
    // The cast to double selects the double-precision overload; a float argument would pick the
    // single-precision one.
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}
float Cos(float radians) noexcept {
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}
float Tan(float radians) noexcept {
    return static_cast<float>(std::tan(static_cast<double>(radians)));
}
float Asin(float value) noexcept {
    return static_cast<float>(std::asin(static_cast<double>(value)));
}
float Acos(float value) noexcept {
    return static_cast<float>(std::acos(static_cast<double>(value)));
}
float Atan(float value) noexcept {
    return static_cast<float>(std::atan(static_cast<double>(value)));
}
float Atan2(float y, float x) noexcept {
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

namespace {
/// Rotation by `radians` about the unit vector `axis`.
Quat UnitAxisRotation(float radians, const Vec3& axis) {
    // A quaternion holds the cosine and sine of half the angle: 90 degrees about y gives w = y =
    // 0.7071. An axis that is not unit length would give a quaternion that is not unit either.
    const float half = radians * 0.5f;
    const float s = Sin(half);
    return Quat(Cos(half), axis.x * s, axis.y * s, axis.z * s);
}
} // namespace

Quat EulerDegrees(const Vec3& degrees) {
    const Quat qx = UnitAxisRotation(degrees.x * DegToRad, WorldRight);
    const Quat qy = UnitAxisRotation(degrees.y * DegToRad, WorldUp);
    const Quat qz = UnitAxisRotation(degrees.z * DegToRad, WorldForward);
    return qy * qx * qz; // z first, then x, then y
}

namespace {
float WrapDegrees360(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay inside
    // [0, 360).
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
} // namespace

Vec3 ToEulerDegrees(const Quat& rotation) {
    // R = Ry * Rx * Rz; its third row's y element is -sin(x).
    const Mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // glm is column-major: m[col][row].
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    // Column m[2] is (sin y cos x, -sin x, cos y cos x), so y follows from its outer elements as
    // long as cos x is not near zero. The 0.9999 limit switches over within about 0.8 degrees of
    // straight up or down, where those elements are too small to trust.
    float x = Asin(sinX);
    float y, z;
    if (std::abs(sinX) < 0.9999f) {
        y = Atan2(m[2][0], m[2][2]);
        z = Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all of the remaining turn into y.
        y = Atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {WrapDegrees360(x * RadToDeg), WrapDegrees360(y * RadToDeg),
            WrapDegrees360(z * RadToDeg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return IdentityRotation;
    return UnitAxisRotation(degrees * DegToRad, axis / len);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-12f) return IdentityRotation;
    const Vec3 z = forward / len;
    Vec3 x = glm::cross(up, z);
    // The cross product vanishes when `up` is parallel to `forward` or zero, and normalising it
    // would divide by zero. WorldRight stands in when z itself lies near the world's forward, for
    // the same reason.
    if (glm::dot(x, x) < 1e-12f) {
        // Looking straight along `up`: pick the right axis from the world's forward instead.
        x = glm::cross(std::abs(z.z) < 0.9f ? WorldForward : WorldRight, z);
        x = glm::cross(z, glm::cross(x, z));
    }
    x = glm::normalize(x);
    // Both inputs are unit length and at right angles, so y needs no normalising, and x, y, z form
    // the proper rotation matrix quat_cast expects.
    const Vec3 y = glm::cross(z, x);
    Mat3 basis;
    basis[0] = x;
    basis[1] = y;
    basis[2] = z;
    return glm::normalize(glm::quat_cast(basis));
}

Quat Nlerp(const Quat& from, const Quat& to, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign when the dot product is negative takes the
    // shorter arc. It also keeps a blend of unit quaternions well away from zero length.
    const Quat target = glm::dot(from, to) < 0.0f ? -to : to;
    const Quat blended(from.w + (target.w - from.w) * t, from.x + (target.x - from.x) * t,
                       from.y + (target.y - from.y) * t, from.z + (target.z - from.z) * t);
    const float len = glm::length(blended);
    return len < 1e-12f ? IdentityRotation : blended / len;
}

Quat Slerp(const Quat& from, const Quat& to, float t) {
    t = Clamp01(t);
    const Quat target = glm::dot(from, to) < 0.0f ? -to : to;
    const float cosAngle = std::min(glm::dot(from, target), 1.0f);
    // Here `angle` is half the turn between the rotations, and its sine is a divisor below. For
    // rotations 90 degrees apart and t = 0.5, angle is 45 degrees and both weights are sin 22.5 /
    // sin 45 = 0.541.
    if (cosAngle > 1.0f - 1e-6f) return Nlerp(from, target, t); // too close for sin(angle)
    const float angle = Acos(cosAngle);
    const float inverseSin = 1.0f / Sin(angle);
    const float a = Sin((1.0f - t) * angle) * inverseSin, b = Sin(t * angle) * inverseSin;
    return glm::normalize(Quat(a * from.w + b * target.w, a * from.x + b * target.x,
                               a * from.y + b * target.y, a * from.z + b * target.z));
}

float AngleBetween(const Quat& a, const Quat& b) {
    // The absolute value treats q and -q as equal, and the min keeps rounding from pushing Acos
    // out of its domain. The dot product is the cosine of half the angle, hence the doubling;
    // below about 0.16 degrees the result is exactly 0, which RotateTowards tests for.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * Acos(d) * RadToDeg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle == 0.0f) return to;
    // The allowed step becomes a fraction of the whole turn: 30 degrees of a 90 degree gap gives t
    // = 1/3. The zero check above keeps this division defined.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = NormalizedOrZero(from);
    const Vec3 b = NormalizedOrZero(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return IdentityRotation;
    const float d = glm::dot(a, b);
    if (d > 1.0f - 1e-6f) return IdentityRotation;
    if (d < -1.0f + 1e-6f) {
        // Opposite directions: turn half way round any axis at right angles to `a`.
        Vec3 axis = glm::cross(WorldRight, a);
        // When `a` lies along WorldRight the first cross product vanishes, so WorldUp supplies the
        // axis.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(WorldUp, a);
        return UnitAxisRotation(3.14159265f, glm::normalize(axis));
    }
    const Vec3 c = glm::cross(a, b);
    // s is twice the cosine of the half angle, so s / 2 is w and c / s is the axis times the half
    // angle's sine. At 90 degrees d = 0, s = 1.414 and both come to 0.7071. Near d = -1, s goes to
    // zero, which is why opposite directions are handled earlier.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    return glm::normalize(Quat(s * 0.5f, c.x / s, c.y / s, c.z / s));
}

float InverseLerp(float a, float b, float v) noexcept {
    if (a == b) return 0.0f;
    // Also works with a > b: from 10 to 0, v = 8 gives -2 / -10 = 0.2.
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) noexcept {
    // Returning `target` itself makes repeated steps end on it exactly, with no rounding error
    // left over.
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float DeltaAngle(float fromDegrees, float toDegrees) noexcept {
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 350 to 10
    // gives -340, then 20. A difference of -180 becomes 180.
    float d = std::fmod(toDegrees - fromDegrees, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

int RoundHalfToEven(double v) noexcept {
    const double floor = std::floor(v);
    const double diff = v - floor;
    double result = floor;
    if (diff > 0.5) {
        result = floor + 1.0;
    } else if (diff == 0.5) {
        // floor rounds down for negatives too: -2.5 has floor -3 and diff 0.5, and since -3 is odd
        // the result is -2.
        result = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    }
    // The rounded value must fit in an int, as the cast is undefined outside that range.
    return static_cast<int>(result);
}

int RoundHalfToEven(float v) noexcept {
    return RoundHalfToEven(static_cast<double>(v));
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) noexcept {
    return a + (b - a) * Clamp01(t);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) noexcept {
    const Vec3 delta = target - current;
    const float distSq = glm::dot(delta, delta);
    // Squaring loses the sign, so a negative maxDistance is ruled out first. With -5 at distance 3
    // the code steps 5 away from the target instead of jumping onto it.
    if (distSq == 0.0f || (maxDistance >= 0.0f && distSq <= maxDistance * maxDistance))
        return target;
    return current + delta / std::sqrt(distSq) * maxDistance;
}

Vec3 NormalizedOrZero(const Vec3& v) noexcept {
    const float len = glm::length(v);
    // FromToRotation relies on short vectors coming back as exactly zero.
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

float AngleBetween(const Vec3& a, const Vec3& b) noexcept {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, where Acos would return
    // NaN.
    return Acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * RadToDeg;
}

bool ApproximatelyEqual(const Vec3& a, const Vec3& b) noexcept {
    const Vec3 d = a - b;
    // The limit is a distance of about 1e-5. From 128 upwards neighbouring floats are further
    // apart than that, so such components must match exactly.
    return d.x * d.x + d.y * d.y + d.z * d.z < 9.99999944e-11f;
}

Mat4 TranslationRotationScale(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the columns equals multiplying the scale in on the right, so it acts along the
    // object's own axes before the rotation. Column 3 holds the translation, which stays unscaled.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

} // namespace engine
