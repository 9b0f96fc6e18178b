#pragma once
// Math types and the world's conventions, on GLM: y up, z forward, x right (a left-handed
// world), angles in degrees wherever authored content or game code sees them.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat; // glm stores (w, x, y, z); construct with Quat(w, x, y, z)
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

// --- axes of the world ---
inline constexpr Vec3 WorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 WorldForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 WorldRight{1.0f, 0.0f, 0.0f};
inline const Quat IdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

inline constexpr float DegToRad = 0.017453292519943295f;
inline constexpr float RadToDeg = 57.29577951308232f;

// --- trigonometry, in radians, the same bits on every platform ---
// The C libraries' single-precision functions (sinf, atan2f, ...) differ in their last bits
// between glibc and emscripten's libc, which parts a run replayed in the browser from the same
// run played natively; their double-precision versions agree. These round the double result to
// float, so the engine's and the game's float trigonometry goes through them, never through
// std::sin(float) or GLM's angle functions.
[[nodiscard]] float Sin(float radians) noexcept;
[[nodiscard]] float Cos(float radians) noexcept;
[[nodiscard]] float Tan(float radians) noexcept;
[[nodiscard]] float Asin(float value) noexcept;
[[nodiscard]] float Acos(float value) noexcept;
[[nodiscard]] float Atan(float value) noexcept;
[[nodiscard]] float Atan2(float y, float x) noexcept;

// --- rotations ---
/// Rotation from Euler angles in degrees, applied about z first, then x, then y.
[[nodiscard]] Quat EulerDegrees(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) that EulerDegrees turns back into `rotation`.
[[nodiscard]] Vec3 ToEulerDegrees(const Quat& rotation);
/// Rotation by `degrees` about `axis` (need not be unit length; a zero axis gives identity).
[[nodiscard]] Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward (+z) looks along `forward` and whose up is as close to `up` as it can
/// be. A zero `forward` gives the identity; `forward` parallel to `up` keeps a stable right axis.
[[nodiscard]] Quat LookRotation(const Vec3& forward, const Vec3& up = WorldUp);
/// Normalised linear blend of two rotations along the shorter arc; t is clamped to [0, 1].
[[nodiscard]] Quat Nlerp(const Quat& from, const Quat& to, float t);
/// Spherical blend along the shorter arc; t is clamped to [0, 1].
[[nodiscard]] Quat Slerp(const Quat& from, const Quat& to, float t);
/// Rotates `from` towards `to` by at most `maxDegrees`.
[[nodiscard]] Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle in degrees between two rotations.
[[nodiscard]] float AngleBetween(const Quat& a, const Quat& b);
/// Smallest rotation that turns direction `from` onto direction `to`.
[[nodiscard]] Quat FromToRotation(const Vec3& from, const Vec3& to);

// --- scalars ---
[[nodiscard]] constexpr float Clamp01(float v) noexcept {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
[[nodiscard]] constexpr float Lerp(float a, float b, float t) noexcept {
    return a + (b - a) * Clamp01(t);
}
[[nodiscard]] constexpr float LerpUnclamped(float a, float b, float t) noexcept {
    return a + (b - a) * t;
}
/// Where `v` lies between a and b as a fraction clamped to [0, 1]; 0 when a == b.
[[nodiscard]] float InverseLerp(float a, float b, float v) noexcept;
/// Moves `current` towards `target` by at most `maxDelta` without overshooting.
[[nodiscard]] float MoveTowards(float current, float target, float maxDelta) noexcept;
/// Shortest signed difference between two angles in degrees, in (-180, 180].
[[nodiscard]] float DeltaAngle(float fromDegrees, float toDegrees) noexcept;
/// Rounds to the nearest integer, halves to the even neighbour (2.5 → 2, 3.5 → 4, -2.5 → -2).
[[nodiscard]] int RoundHalfToEven(float v) noexcept;
[[nodiscard]] int RoundHalfToEven(double v) noexcept;

// --- vectors ---
[[nodiscard]] Vec3 Lerp(const Vec3& a, const Vec3& b, float t) noexcept;
/// Moves `current` towards `target` by at most `maxDistance` without overshooting.
[[nodiscard]] Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) noexcept;
/// Unit vector along `v`, or zero when `v` is too short to have a direction.
[[nodiscard]] Vec3 NormalizedOrZero(const Vec3& v) noexcept;
/// Unsigned angle in degrees between two directions (0 when either is zero).
[[nodiscard]] float AngleBetween(const Vec3& a, const Vec3& b) noexcept;
/// Tolerant equality used by game code: the squared length of the difference is below 1e-10,
/// computed in single precision (so it is exact equality for all but tiny differences).
[[nodiscard]] bool ApproximatelyEqual(const Vec3& a, const Vec3& b) noexcept;

/// Matrix of a translation, rotation and scale (applied scale first, then rotation, then move).
[[nodiscard]] Mat4 TranslationRotationScale(const Vec3& position, const Quat& rotation,
                                            const Vec3& scale);

} // namespace engine
