// Hermite evaluation of animation curves.
#include "engine/assets/animation_curve.h"

#include <algorithm>

namespace engine {

float AnimationCurve::Evaluate(float time) const noexcept {
    if (keys.empty()) return 0.0f;
    if (time <= keys.front().time) return keys.front().value;
    // With ordered keys, a time that gets past both clamps has a key on either side, so `next - 1`
    // and `next` are both valid.
    if (time >= keys.back().time) return keys.back().value;
    // First key after `time`; the segment is [next - 1, next].
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time, so span scales them to the segment. Halfway between
    // values 0 and 10 with span 2, an outTangent of 1 and an inTangent of 0, this gives 0.125 * 2
    // * 1 + 0.5 * 10 = 5.25.
    return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

bool AnimationCurve::IsOrdered() const noexcept {
    return std::is_sorted(keys.begin(), keys.end(),
                          [](const CurveKey& x, const CurveKey& y) { return x.time < y.time; });
}

} // namespace engine
