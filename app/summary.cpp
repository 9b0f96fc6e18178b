// Run summaries and the progress line.
#include "app/summary.h"

#include "app/run_record.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>

namespace app {

// Tops grow geometrically from SmallestMs: index 0 gives 0.001 ms, index 1 gives 0.00101 ms, index
// 100 about 0.0027 ms. Add and Percentile both go by these tops, so a sample is reported by the
// same edge it was filed under.
double FrameTimes::BucketTop(std::size_t index) {
    return SmallestMs * std::pow(BucketGrowth, static_cast<double>(index));
}

// Finds the bucket by logarithm instead of a search: 1 ms is 1000 times SmallestMs, ln(1000) /
// ln(1.01) is about 694.2, so it goes into bucket 695, whose top is about 1.008 ms.
void FrameTimes::Add(double milliseconds) {
    if (!(milliseconds >= 0.0)) milliseconds = 0.0; // a clock never goes back; NaN counts as 0
    std::size_t index = 0;
    if (milliseconds > SmallestMs) {
        const double steps =
            std::ceil(std::log(milliseconds / SmallestMs) / std::log(BucketGrowth));
        // Clamped while still a double, because converting an infinite or too large value to an
        // integer is undefined.
        index =
            static_cast<std::size_t>(std::clamp(steps, 0.0, static_cast<double>(BucketCount - 1)));
        // The logarithm may land one off at a bucket's edge: the sample must lie in (top of the
        // bucket below, top of its own].
        while (index > 0 && milliseconds <= BucketTop(index - 1))
            --index;
        // The bound on index stops the climb at the last bucket, which takes samples longer than
        // its top.
        while (index + 1 < BucketCount && milliseconds > BucketTop(index))
            ++index;
    }
    ++buckets[index];
    ++count;
    largest = std::max(largest, milliseconds);
}

// Walks the buckets from the shortest, adding up counts until the wanted rank is reached: with 150
// samples, 0.99 gives 148.5, so rank 149. The bucket's top is capped by the largest sample, so a
// single 1 ms sample reads 1 ms, not 1.008.
double FrameTimes::Percentile(double fraction) const {
    if (count == 0) return 0.0;
    const double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(count));
    // Rank 0 would be met by the first bucket even when it is empty, so the lowest rank is 1.
    const std::uint64_t wanted = rank < 1.0 ? 1 : static_cast<std::uint64_t>(rank);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < BucketCount; ++i) {
        seen += buckets[i];
        // The last bucket also holds every longer sample: its top says nothing of them.
        if (seen >= wanted) return i + 1 < BucketCount ? std::min(BucketTop(i), largest) : largest;
    }
    return largest;
}

void PrintSummary(std::ostream& out, const RunSummary& s) {
    const RunTally& t = s.tally;
    char line[256];
    std::snprintf(line, sizeof line, "levels: %d won, %d lost   kills: %d   money: %d\n",
                  t.levelsWon, t.levelsLost, t.kills, s.money);
    out << line;
    std::snprintf(line, sizeof line, "adverts shown: %d interstitial, %d rewarded\n",
                  t.adsInterstitial, t.adsRewarded);
    out << line;
    // A run with no measured wall time shows 0x instead of dividing by zero; 600 s of game in 12 s
    // shows 50x.
    const double speedUp = s.wallSeconds > 0.0 ? s.gameSeconds / s.wallSeconds : 0.0;
    std::snprintf(line, sizeof line,
                  "frames: %llu (%.1f s of game time in %.1f s, %.0fx real time)\n",
                  static_cast<unsigned long long>(s.frames), s.gameSeconds, s.wallSeconds, speedUp);
    out << line;
    std::snprintf(line, sizeof line,
                  "simulation per frame: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", s.frameMsP50,
                  s.frameMsP99, s.frameMsMax);
    out << line;
    out << "state hash: " << HexDigits(s.stateHash) << "\n";
}

namespace {

/// Milliseconds to the microsecond: the clock's own resolution is no finer to a reader.
double Rounded(double milliseconds) {
    // 16.66666 becomes 16666.66, then 16667, then 16.667.
    return std::round(milliseconds * 1000.0) / 1000.0;
}

} // namespace

std::string SummaryJson(const RunSummary& s) {
    // The ordered variant writes keys in the order they are assigned below; the plain json type
    // would sort them.
    nlohmann::ordered_json j;
    j["levels_won"] = s.tally.levelsWon;
    j["levels_lost"] = s.tally.levelsLost;
    j["kills"] = s.tally.kills;
    j["money"] = s.money;
    j["ads_interstitial"] = s.tally.adsInterstitial;
    j["ads_rewarded"] = s.tally.adsRewarded;
    j["frames"] = s.frames;
    j["frame_ms_p50"] = Rounded(s.frameMsP50);
    j["frame_ms_p99"] = Rounded(s.frameMsP99);
    j["frame_ms_max"] = Rounded(s.frameMsMax);
    // Written as a string because many JSON readers hold numbers as doubles, which are exact only
    // up to 2^53.
    j["state_hash"] = HexDigits(s.stateHash);
    j["level_seconds"] = std::round(s.levelSeconds * 1000.0) / 1000.0;
    j["hostages_lost"] = s.hostagesLost;
    return j.dump(2) + "\n";
}

std::string WriteSummaryJson(const std::filesystem::path& path, const RunSummary& summary) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) return path.string() + ": cannot open the summary file for writing";
    out << SummaryJson(summary);
    // Closing flushes what is still buffered, so a full disk may show only here; the check has to
    // come after it.
    out.close();
    if (out.fail()) return path.string() + ": writing the summary file failed";
    return {};
}

// ---------------------------------------------------------------- progress

ProgressBar::ProgressBar(std::FILE* stream, std::optional<int> totalLevels)
    : stream(stream), totalLevels(totalLevels), enabled(stream && isatty(fileno(stream)) == 1),
      started(std::chrono::steady_clock::now()), lastDraw(started) {}

void ProgressBar::Update(int levelsDone, std::uint64_t frames) {
    if (!enabled) return;
    const auto now = std::chrono::steady_clock::now();
    // The first call draws at once since nothing is drawn yet. A skipped call loses nothing, as
    // the next one brings running totals again.
    if (drawn && now - lastDraw < std::chrono::milliseconds(100)) return;
    lastDraw = now;
    Draw(levelsDone, frames);
}

void ProgressBar::Draw(int levelsDone, std::uint64_t frames) {
    // The floor keeps the rates finite when the first draw comes right after construction.
    const double seconds = std::max(
        1e-6, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    const double levelRate = levelsDone / seconds;
    const double frameRate = static_cast<double>(frames) / seconds;
    if (totalLevels) {
        constexpr int Width = 30;
        const int total = std::max(1, *totalLevels);
        // 7 of 20 levels give 210 / 20 = 10 marks and 20 dots. The clamp also keeps both
        // precisions below from going negative, which printf would treat as no limit.
        const int filled = std::clamp(levelsDone * Width / total, 0, Width);
        std::fprintf(stream, "\r[%.*s%.*s] %d/%d levels  %.2f levels/s  %.0f frames/s ", filled,
                     "##############################", Width - filled,
                     "..............................", levelsDone, total, levelRate, frameRate);
    } else {
        std::fprintf(stream, "\r%d levels  %.2f levels/s  %.0f frames/s ", levelsDone, levelRate,
                     frameRate);
    }
    // The line ends without a newline, so a buffered stream could hold it back.
    std::fflush(stream);
    drawn = true;
}

void ProgressBar::Finish() {
    if (!enabled || !drawn) return;
    std::fprintf(stream, "\r%80s\r", "");
    std::fflush(stream);
    // A second Finish then does nothing, and a later Update draws without waiting.
    drawn = false;
}

} // namespace app
