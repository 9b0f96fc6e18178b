// The world's conventions: left-handed, y up, z forward, Euler z-x-y in degrees.
#include "engine/math/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace engine {
namespace {

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    if (glm::length(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

struct RotationCase {
    const char* what;
    Quat rotation;
    Vec3 input;
    Vec3 expected;
};

TEST(MathConventions, RotationsTurnVectorsTheWayTheWorldExpects) {
    const RotationCase cases[] = {
        // Positive y turns forward towards right (clockwise seen from above).
        {"yaw 90", EulerDegrees({0, 90, 0}), WorldForward, WorldRight},
        // Positive x pitches forward downwards.
        {"pitch 90", EulerDegrees({90, 0, 0}), WorldForward, -WorldUp},
        // Positive z rolls up towards left.
        {"roll 90", EulerDegrees({0, 0, 90}), WorldUp, -WorldRight},
        // z first (right→up), then x (up→forward), then y (forward→right); y first would give left.
        {"z then x then y", EulerDegrees({90, 90, 90}), WorldRight, WorldRight},
        {"z then x then y, forward", EulerDegrees({90, 90, 90}), WorldForward, -WorldUp},
        {"look right", LookRotation(WorldRight), WorldForward, WorldRight},
        {"look back keeps up", LookRotation(-WorldForward), WorldUp, WorldUp},
        {"look at zero is identity", LookRotation(Vec3(0.0f)), WorldForward, WorldForward},
        {"look straight up has a forward", LookRotation(WorldUp), WorldForward, WorldUp},
        {"nlerp half way", Nlerp(IdentityRotation, EulerDegrees({0, 90, 0}), 0.5f), WorldForward,
         glm::normalize(Vec3(1, 0, 1))},
        {"nlerp takes the short way", Nlerp(IdentityRotation, -EulerDegrees({0, 90, 0}), 0.5f),
         WorldForward, glm::normalize(Vec3(1, 0, 1))},
        {"nlerp clamps t", Nlerp(IdentityRotation, EulerDegrees({0, 90, 0}), 7.0f), WorldForward,
         WorldRight},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Near(c.rotation * c.input, c.expected)) << c.what;
}

TEST(MathConventions, EulerAnglesRoundTrip) {
    const Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 0, 0}};
    for (const Vec3& a : angles) {
        const Quat q = EulerDegrees(a);
        EXPECT_LT(AngleBetween(EulerDegrees(ToEulerDegrees(q)), q), 0.01f)
            << a.x << " " << a.y << " " << a.z;
    }
    EXPECT_TRUE(Near(ToEulerDegrees(EulerDegrees({0, -90, 0})), {0, 270, 0}));
}

TEST(MathConventions, TolerantEqualityIsAlmostExact) {
    const struct {
        Vec3 a, b;
        bool equal;
    } cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true},
        {{0, 0, 0}, {0, 0, 5e-6f}, true},  // 2.5e-11 squared
        {{0, 0, 0}, {0, 0, 2e-5f}, false}, // 4e-10 squared
        {{100, 0, 0}, {100.001f, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApproximatelyEqual(c.a, c.b), c.equal) << c.b.z << " " << c.b.x;
}

TEST(MathConventions, RoundingGoesHalfToEven) {
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},   {3.5f, 4},
                                           {-0.5f, 0},  {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2},
                                           {2.501f, 3}, {65.9f, 66}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundHalfToEven(value), rounded) << value;
}

TEST(MathConventions, MoveTowardsNeverOvershoots) {
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_EQ(MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
    EXPECT_EQ(MoveTowards(0.0f, -1.0f, 0.25f), -0.25f);
    EXPECT_TRUE(Near(MoveTowards(Vec3(0), Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2.0f, 0)));
    EXPECT_TRUE(Near(MoveTowards(Vec3(0), Vec3(3, 4, 0), 6.0f), Vec3(3, 4, 0)));
}

} // namespace
} // namespace engine

namespace engine {
namespace {

// The float trigonometry gives the same bits on every platform: each row is an input where
// glibc's or emscripten's single-precision function (sinf, cosf, ...) rounds the other way, with
// the bits both builds must give. A replay in the browser depends on it.
TEST(Trigonometry, GivesTheSameBitsOnEveryPlatformWhereTheCLibrariesDisagree) {
    struct Case {
        const char* function;
        float (*call)(float);
        std::uint32_t input, expected;
    };
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    const auto value = [](std::uint32_t u) { return std::bit_cast<float>(u); };
    const Case cases[] = {
        {"Sin", Sin, 0xc11fffe1, 0x3f0b4358},   // glibc's sinf differs
        {"Sin", Sin, 0xc11a67cb, 0x3e6505a0},   // emscripten's sinf differs
        {"Cos", Cos, 0xc11e9a17, 0xbf622301},   // both differ
        {"Tan", Tan, 0xc11fff0f, 0xbf25e596},   // glibc's tanf differs
        {"Tan", Tan, 0xc11ffdbf, 0xbf25c7c5},   // emscripten's tanf differs
        {"Asin", Asin, 0xbf7ffe19, 0xbfc8162f}, // glibc's asinf differs
        {"Asin", Asin, 0xbf7fb939, 0xbfc31cd0}, // emscripten's asinf differs
        {"Acos", Acos, 0xbf800000, 0x40490fdb}, // acos(-1) is pi; emscripten's acosf is one below
        {"Atan", Atan, 0xc11ffe48, 0xbfbc4dc7}, // both differ
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bits(c.call(value(c.input))), c.expected)
            << c.function << "(" << value(c.input) << ")";
    }
    EXPECT_EQ(bits(Atan2(value(0xc11fffcc), 0.7f)), 0xbfc01dd1u) << "both atan2f differ";
}

} // namespace
} // namespace engine
