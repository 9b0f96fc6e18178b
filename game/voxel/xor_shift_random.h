// The explosion's own small random generator: 32-bit xorshift (shifts 13, 17, 5). It is seeded
// once from the engine's general random source and then carries on for the whole run, so the
// pushes of a run replay exactly for a given engine seed.
#pragma once

#include <cstdint>

namespace engine {
class Random;
}

namespace game {

class XorShiftRandom {
public:
    /// Sets the state to `seed` and discards one step. A zero seed would keep the state at zero
    /// forever (every draw 0), so it is replaced by a fixed non-zero one.
    [[nodiscard]] static XorShiftRandom FromSeed(std::uint32_t seed) noexcept;
    /// Seeds from one draw of `random`: an integer in [-2^31, 2^31 - 1) taken as 32 bits.
    [[nodiscard]] static XorShiftRandom FromEngineRandom(engine::Random& random) noexcept;
    /// A generator whose state is exactly `state` (no step discarded); zero is replaced as above.
    [[nodiscard]] static XorShiftRandom FromState(std::uint32_t state) noexcept;

    /// One step: returns the state as it was before the step.
    std::uint32_t NextBits() noexcept;
    /// Uniform in [0, 1): the upper 23 bits of one step as the mantissa of a float in [1, 2),
    /// minus 1.
    float NextFloat() noexcept;
    /// min + u × (max − min) with u = NextFloat(), in single precision.
    float Range(float min, float max) noexcept;

    [[nodiscard]] std::uint32_t State() const noexcept { return state; }

    /// Used instead of a zero seed or state.
    static constexpr std::uint32_t ZeroSeedReplacement = 0x6E624EB7u;

private:
    explicit XorShiftRandom(std::uint32_t state) noexcept
        : state(state == 0 ? ZeroSeedReplacement : state) {}

    std::uint32_t state; // never 0
};

} // namespace game
