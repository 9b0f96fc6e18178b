#pragma once
// Where a run stops by itself: after the level ends or the frames asked for. Headless and
// windowed runs share it so that `--levels` and `--max-frames` mean the same in both.

#include "app/run_tally.h"

#include <cstdint>
#include <optional>

namespace app {

/// The longest run a command line or a record file may ask for: over 19 days of game time at
/// 60 frames a second, while a run of 1,000 levels takes a few million frames.
inline constexpr std::uint64_t MaxRunFrames = 100'000'000;

struct RunLimits {
    std::optional<int> levels;              ///< stop after this many level ends
    std::optional<std::uint64_t> maxFrames; ///< stop after this many frames

    /// The level ends asked for have happened (won and lost both count).
    [[nodiscard]] bool LevelsPlayed(const RunTally& tally) const noexcept {
        return levels && tally.LevelEnds() >= *levels;
    }
    /// `frames` frames have run, as many as the limit allows.
    [[nodiscard]] bool FramesPlayed(std::uint64_t frames) const noexcept {
        return maxFrames && frames >= *maxFrames;
    }
};

} // namespace app
