#pragma once
// A fingerprint of a run's final game state, so that two runs (a recording and its replay, two
// machines, two builds) can be compared with one number.
//
// FNV-1a (64-bit) over, in this order: the saved document's text ("GameData", empty when none),
// the frame count, the progress counters (money, world, level in world, levels won), and then,
// for every scene object not being destroyed, sorted by path of names and then by placement:
// its path, its active flag and the bit patterns of its world position, rotation and scale.

#include <cstdint>

namespace engine {
class Engine;
}

namespace app {

[[nodiscard]] std::uint64_t StateHash(engine::Engine& engine);

} // namespace app
