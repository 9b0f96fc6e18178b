// xoshiro128** with a splitmix64 seeding, as published by its authors.
#include "engine/core/random.h"

namespace engine {

namespace {
// Steps x by a constant and returns a scrambled copy of it. x is taken by reference because the
// step must persist: two calls on one x give Seed its two different 64-bit halves.
std::uint64_t SplitMix64(std::uint64_t& x) noexcept {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
// k must stay within 1 to 31; 0 would shift right by 32, which is undefined for a 32-bit value.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) noexcept {
    return (x << k) | (x >> (32 - k));
}
} // namespace

void Random::Seed(std::uint64_t seed) noexcept {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x);
    const std::uint64_t b = SplitMix64(x);
    state[0] = static_cast<std::uint32_t>(a);
    state[1] = static_cast<std::uint32_t>(a >> 32);
    state[2] = static_cast<std::uint32_t>(b);
    state[3] = static_cast<std::uint32_t>(b >> 32);
    if ((state[0] | state[1] | state[2] | state[3]) == 0)
        state[0] = 1; // the all-zero state is stuck
}

std::uint32_t Random::NextBits() noexcept {
    // Both the result and t read state[1] before the XOR steps change it; moving them lower would
    // alter the sequence and break replays.
    const std::uint32_t result = RotateLeft(state[1] * 5u, 7) * 9u;
    const std::uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) noexcept {
    // An empty range returns before drawing, so the sequence doesn't advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, since INT_MIN to INT_MAX spans 4294967295, too large for int.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the result unbiased enough for game use without a division.
    const std::uint64_t pick = (static_cast<std::uint64_t>(NextBits()) * span) >> 32;
    // With Range(-2, 3) the span is 5; bits of 0x80000000 give pick 2, so the result is 0.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(pick));
}

float Random::Value() noexcept {
    // 24 random bits over 2^24 - 1 covers [0, 1] with both ends reachable.
    return static_cast<float>(NextBits() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) noexcept {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

} // namespace engine
