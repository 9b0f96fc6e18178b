#pragma once
// The engine's general random source: one deterministic generator per Engine, seeded by the
// run's seed, so that a headless run with the same seed and input replays exactly.

#include <cstdint>

namespace engine {

/// xoshiro128** on 32-bit words: small, fast, and the same sequence on every platform.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed) noexcept;
    /// Next 32 random bits.
    [[nodiscard]] std::uint32_t NextBits() noexcept;
    /// Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive) noexcept;
    /// Uniform float in [minInclusive, maxInclusive].
    [[nodiscard]] float Range(float minInclusive, float maxInclusive) noexcept;
    /// Uniform float in [0, 1].
    [[nodiscard]] float Value() noexcept;

private:
    std::uint32_t state[4] = {};
};

} // namespace engine
