#pragma once
// The end of a run in numbers: levels won and lost, kills, money, adverts, frames and how long
// the simulation took per frame; printed for a person, written as JSON for a script, and a
// progress bar on the terminal while a long run goes.

#include "app/run_tally.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Wall-clock milliseconds of the simulated frames, in a histogram of fixed size so that a run
/// of any length keeps the same memory. Percentiles by nearest rank, to the histogram's
/// resolution: the figure given is at most 1% above the sample of that rank (and never below
/// it, nor above the largest sample); samples under a microsecond all count as 0.001 ms. The
/// largest sample is kept exactly.
class FrameTimes {
public:
    static constexpr double SmallestMs = 0.001;      ///< the first bucket: [0, SmallestMs]
    static constexpr double BucketGrowth = 1.01;     ///< each bucket's top is 1% above the last
    static constexpr std::size_t BucketCount = 1900; ///< tops up to about 160 s; beyond: the last

    void Add(double milliseconds);
    [[nodiscard]] std::uint64_t Count() const noexcept { return count; }
    /// The `fraction` (0..1) share of samples lie at or below it (see above); 0 without any.
    [[nodiscard]] double Percentile(double fraction) const;
    [[nodiscard]] double Max() const noexcept { return count == 0 ? 0.0 : largest; }

private:
    /// The largest time bucket `index` holds.
    [[nodiscard]] static double BucketTop(std::size_t index);

    std::array<std::uint64_t, BucketCount> buckets{};
    std::uint64_t count = 0;
    double largest = 0.0;
};

struct RunSummary {
    RunTally tally;
    int money = 0;
    std::uint64_t frames = 0;
    double frameMsP50 = 0.0;
    double frameMsP99 = 0.0;
    double frameMsMax = 0.0;
    std::uint64_t stateHash = 0;
    double gameSeconds = 0.0; ///< game time at the end
    /// Game seconds from each level's start control to its end (won or lost), summed over the
    /// levels that ended.
    double levelSeconds = 0.0;
    int hostagesLost = 0;     ///< hostages dead at the ends of the levels that ended
    double wallSeconds = 0.0; ///< how long the run took
};

/// The summary as a person reads it, several lines.
void PrintSummary(std::ostream& out, const RunSummary& summary);
/// {"levels_won", "levels_lost", "kills", "money", "ads_interstitial", "ads_rewarded", "frames",
///  "frame_ms_p50", "frame_ms_p99", "frame_ms_max", "state_hash", "level_seconds",
///  "hostages_lost"} (the hash as 16 hex digits).
[[nodiscard]] std::string SummaryJson(const RunSummary& summary);
/// Writes SummaryJson to `path`; a message naming the file on failure, else empty.
[[nodiscard]] std::string WriteSummaryJson(const std::filesystem::path& path,
                                           const RunSummary& summary);

/// One self-rewriting line on a terminal: levels done of N, levels per second, frames per
/// second. Draws nothing when the stream is not a terminal.
class ProgressBar {
public:
    /// `totalLevels` empty: a count without a bar.
    ProgressBar(std::FILE* stream, std::optional<int> totalLevels);
    /// Redraws at most ten times a second.
    void Update(int levelsDone, std::uint64_t frames);
    /// Clears the line.
    void Finish();
    [[nodiscard]] bool Enabled() const noexcept { return enabled; }

private:
    void Draw(int levelsDone, std::uint64_t frames);

    std::FILE* stream;
    std::optional<int> totalLevels;
    bool enabled = false;
    bool drawn = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDraw;
};

} // namespace app
