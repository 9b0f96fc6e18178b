#pragma once
// An animation curve: keys with a time, a value and in/out tangents (slopes, value per second),
// evaluated with cubic Hermite segments and clamped to the first and last key outside them.
// Authored inline as a field or shared as an "AnimationCurve" asset.

#include "engine/assets/field_visitor.h"

#include <vector>

namespace engine {

struct CurveKey {
    float time = 0.0f; ///< seconds (or any parameter), ascending along the curve
    float value = 0.0f;
    float inTangent = 0.0f;  ///< slope arriving at the key
    float outTangent = 0.0f; ///< slope leaving the key

    void Fields(FieldVisitor& v) {
        v.Field("time", time);
        v.Field("value", value);
        v.Field("inTangent", inTangent);
        v.Field("outTangent", outTangent);
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys) : keys(std::move(keys)) {}

    /// The value at `time`: the first key's value before it, the last key's after it, 0 without
    /// keys.
    [[nodiscard]] float Evaluate(float time) const noexcept;
    /// Time of the last key (0 without keys): how long a curve over time lasts.
    [[nodiscard]] float LastKeyTime() const noexcept {
        return keys.empty() ? 0.0f : keys.back().time;
    }
    [[nodiscard]] const std::vector<CurveKey>& Keys() const noexcept { return keys; }
    /// True when the key times never go down.
    [[nodiscard]] bool IsOrdered() const noexcept;

    void Fields(FieldVisitor& v) { v.Field("keys", keys); }

private:
    std::vector<CurveKey> keys;
};

} // namespace engine
