#pragma once
// The end of a run in numbers: levels won and lost, kills, money, adverts, frames and how long
// the simulation took per frame; printed for a person, written as JSON for a script, and a
// progress bar on the terminal while a long run goes.

#include "app/run_tally.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Wall-clock milliseconds of every simulated frame; percentiles by nearest rank.
class FrameTimes {
public:
    void Add(double milliseconds) { samples.push_back(static_cast<float>(milliseconds)); }
    [[nodiscard]] std::size_t Count() const noexcept { return samples.size(); }
    /// The smallest sample at or above the `fraction` (0..1) share of samples; 0 without any.
    [[nodiscard]] double Percentile(double fraction) const;
    [[nodiscard]] double Max() const;

private:
    std::vector<float> samples; // 4 bytes a frame: an hour at 60 fps is under 1 MB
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
    double wallSeconds = 0.0; ///< how long the run took
};

/// The summary as a person reads it, several lines.
void PrintSummary(std::ostream& out, const RunSummary& summary);
/// {"levels_won", "levels_lost", "kills", "money", "ads_interstitial", "ads_rewarded", "frames",
///  "frame_ms_p50", "frame_ms_p99", "frame_ms_max", "state_hash"} (the hash as 16 hex digits).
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
