// 32-bit xorshift and its float conversion.
#include "game/voxel/xor_shift_random.h"

#include "engine/core/random.h"

#include <bit>
#include <limits>

namespace game {

// Every draw passes through NextBits, which advances the single word of state; NextFloat and Range
// only reshape its result. An engine seed takes one draw and then joins the path of a plain seed.
XorShiftRandom XorShiftRandom::FromSeed(std::uint32_t seed) noexcept {
    XorShiftRandom generator(seed);
    generator.NextBits(); // the first step's result is discarded
    return generator;
}

XorShiftRandom XorShiftRandom::FromEngineRandom(engine::Random& random) noexcept {
    const int drawn =
        random.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return FromSeed(static_cast<std::uint32_t>(drawn));
}

XorShiftRandom XorShiftRandom::FromState(std::uint32_t state) noexcept {
    return XorShiftRandom(state);
}

std::uint32_t XorShiftRandom::NextBits() noexcept {
    const std::uint32_t before = state;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The first draw after FromState(5) is therefore 5 itself.
    return before;
}

float XorShiftRandom::NextFloat() noexcept {
    // 0x3F800000 is the bit pattern of 1.0f, so the random bits fill only the mantissa: 0 gives
    // 1.0 and returns 0.0, 0x400000 gives 1.5 and returns 0.5.
    const std::uint32_t bits = 0x3F800000u | (NextBits() >> 9);
    return std::bit_cast<float>(bits) - 1.0f;
}

float XorShiftRandom::Range(float min, float max) noexcept {
    const float u = NextFloat();
    return min + u * (max - min);
}

} // namespace game
