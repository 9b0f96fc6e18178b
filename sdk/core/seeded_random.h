// The SDK stand-ins' source of chance (fill, display failures): seeded by the caller so that a
// run with the same seed makes the same draws on every platform.
#pragma once

#include <cstdint>
#include <random>

namespace sdk {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : engine(seed) {}

    /// A draw in [0, 1), from the generator's top 53 bits (the same on every standard library,
    /// unlike std::uniform_real_distribution).
    [[nodiscard]] double NextUnit() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }

    /// True with `probability` (0 never, 1 always); draws once whatever the probability, so the
    /// sequence does not depend on the settings.
    [[nodiscard]] bool Chance(double probability) { return NextUnit() < probability; }

private:
    std::mt19937_64 engine;
};

} // namespace sdk
