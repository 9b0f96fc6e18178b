// The explosion's xorshift generator against hand-computed steps.
#include "engine/core/random.h"
#include "game/voxel/xor_shift_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace game {
namespace {

// Pins the generator's exact output, so that a change to its shifts, seeding or float conversion
// shows up as a changed number. Tests of single steps set the state directly, while the seeding
// tests go through the step that seeding discards.
TEST(XorShiftRandom, StepsReturnTheStateBeforeTheShifts) {
    // 1 -> 1 ^ 1<<13 = 0x2001; ^ >>17 keeps it; ^ <<5 gives 0x2001 ^ 0x40020 = 0x42021.
    XorShiftRandom generator = XorShiftRandom::FromState(1);
    EXPECT_EQ(generator.NextBits(), 0x1u);
    EXPECT_EQ(generator.NextBits(), 0x42021u);
    EXPECT_EQ(generator.NextBits(), 0x4080601u);
    EXPECT_EQ(generator.NextBits(), 0x9DCCA8C5u);
    EXPECT_EQ(generator.State(), 0x1255994Fu);
}

TEST(XorShiftRandom, SeedingDiscardsOneStep) {
    XorShiftRandom seeded = XorShiftRandom::FromSeed(1);
    // Seed 1 is stepped once before use, so the first value handed out is 0x42021 and not 1.
    EXPECT_EQ(seeded.State(), 0x42021u);
    EXPECT_EQ(seeded.NextBits(), 0x42021u);
}

TEST(XorShiftRandom, FloatsTakeTheUpper23Bits) {
    struct Case {
        std::uint32_t state;
        float expected;
    };
    // The low 9 bits are dropped and the rest divided by 8388608. 0x80000000 gives 4194304 /
    // 8388608 = 0.5, 0x1FF gives 0, and all ones gives 8388607 / 8388608, so the result stays
    // below 1.
    for (const Case c : {Case{0x80000000u, 0.5f}, Case{0x40000000u, 0.25f}, Case{0x000001FFu, 0.0f},
                         Case{0xFFFFFFFFu, 1.0f - 1.0f / 8388608.0f}}) {
        XorShiftRandom generator = XorShiftRandom::FromState(c.state);
        EXPECT_EQ(generator.NextFloat(), c.expected) << std::hex << c.state;
    }
    XorShiftRandom generator = XorShiftRandom::FromState(0x80000000u);
    EXPECT_EQ(generator.Range(-27.000002f, 27.000002f), -27.000002f + 0.5f * 54.000004f);
}

TEST(XorShiftRandom, SeedComesFromOneEngineDrawAsUnsignedBits) {
    // Equal seeds give equal sequences, so the second generator shows what the first one drew. A
    // negative draw keeps its bits when made unsigned: -1 becomes 0xFFFFFFFF.
    engine::Random engineRandom(42), reference(42);
    const XorShiftRandom generator = XorShiftRandom::FromEngineRandom(engineRandom);
    const int drawn =
        reference.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ(generator.State(),
              XorShiftRandom::FromSeed(static_cast<std::uint32_t>(drawn)).State());
    EXPECT_EQ(engineRandom.NextBits(), reference.NextBits()); // exactly one draw was taken
}

TEST(XorShiftRandom, ZeroSeedDoesNotStickAtZero) {
    // xorshift keeps 0 at 0: every push would get the same, lowest draws.
    XorShiftRandom generator = XorShiftRandom::FromSeed(0);
    EXPECT_NE(generator.State(), 0u);
    EXPECT_NE(generator.NextFloat(), generator.NextFloat());
}

} // namespace
} // namespace game
