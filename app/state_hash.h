#pragma once
// A fingerprint of a run's final game state, so that two runs (a recording and its replay, two
// machines, two builds) can be compared with one number.
//
// FNV-1a (64-bit) over, in this order: the saved document's text ("GameData", empty when none),
// the frame count, the progress counters (money, world, level in world, levels won), and then,
// for every scene object not being destroyed, sorted by path of names and then by placement:
// its path, its active flag and the bit patterns of its world position, rotation and scale.
// Objects tagged PresentationTag are left out with everything below them: they are pictures
// only (titles, markers, confetti) that nothing in the game reads, so a screen may gain them
// without moving the fingerprint of a run.

#include <cstdint>

namespace engine {
class Engine;
}

namespace app {

inline constexpr const char* PresentationTag = "Presentation";

[[nodiscard]] std::uint64_t StateHash(engine::Engine& engine);

} // namespace app
