// Animation curves: Hermite segments between keys, clamped outside them.
#include "engine/assets/animation_curve.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
    // With values 0 and 1, an out-tangent of 2 and an in-tangent of 0, the Hermite segment reduces
    // to 2t - t², so t = 0.25 gives 0.5 - 0.0625 = 0.4375 and t = 0.5 gives 0.75.
    const AnimationCurve easeIn({{0, 0, 0, 2}, {1, 1, 0, 0}});
    const AnimationCurve straight({{0, 0, 1, 1}, {2, 2, 1, 1}});
    const AnimationCurve plateau({{0, 0, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
    const AnimationCurve single({{3, 7, 0, 0}});
    const AnimationCurve empty;
    struct Case {
        const char* name;
        // A reference, so the curves above must outlive the table.
        const AnimationCurve& curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"before the first key", easeIn, -1.0f, 0.0f},
        {"on the first key", easeIn, 0.0f, 0.0f},
        {"a quarter in", easeIn, 0.25f, 0.4375f},
        {"half way, out-tangent 2", easeIn, 0.5f, 0.75f},
        {"after the last key", easeIn, 2.0f, 1.0f},
        {"unit tangents make a line", straight, 1.0f, 1.0f},
        {"line at a quarter", straight, 0.5f, 0.5f},
        {"on an inner key", plateau, 1.0f, 5.0f},
        {"flat second segment", plateau, 1.5f, 5.0f},
        {"single key before", single, 0.0f, 7.0f},
        {"single key after", single, 9.0f, 7.0f},
        {"no keys", empty, 1.0f, 0.0f},
    };
    // One loop serves both sides of the clamp and the segments; the name in the message tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f) << c.name;
    // The last key's time, with 0 standing for a curve that has no keys.
    EXPECT_EQ(plateau.LastKeyTime(), 2.0f);
    EXPECT_EQ(single.LastKeyTime(), 3.0f);
    EXPECT_EQ(empty.LastKeyTime(), 0.0f);
}

} // namespace
} // namespace engine::testing
