#pragma once
// A run without a window: the fixed frame clock, frames as fast as the machine allows, the bot
// or a recording at the pointer, and a summary at the end. It stops after the level ends asked
// for, when the game asks to quit, at a frame limit, at the end of a replayed recording, or on
// Ctrl+C.

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/run_record.h"
#include "app/summary.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>

namespace app {

struct HeadlessRunSettings {
    SessionSettings session;
    float frameSeconds = 1.0f / 60.0f;
    std::optional<int> levels;              ///< stop after this many level ends
    std::optional<std::uint64_t> maxFrames; ///< stop after this many frames
    std::optional<BotSettings> bot;         ///< the bot plays; empty: nobody (or a replay)
    std::optional<RunRecording> replay;     ///< the pointer plays these inputs
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> summaryJson;
    bool progressBar = true; ///< on stderr, when it is a terminal
    /// Real (simulated) seconds without a level end after which an autoplay run counts as stuck.
    double stallSeconds = 900.0;
};

struct HeadlessRunOutcome {
    int exitStatus = 0;
    RunSummary summary;
    BotCounts bot;
    bool replayMatched = false; ///< a replay with a recorded end reproduced its state hash
    int effectsShown = 0;       ///< reports the presentation took (engine::Presentation)
    /// The next draw the game's random source would give at the end: runs that drew alike from
    /// it agree (the state hash does not see every draw).
    std::uint32_t nextGameRandom = 0;
};

/// Runs the game headless; `out` gets the summary, `err` the problems and the progress bar is
/// drawn on the process's stderr when that is a terminal.
[[nodiscard]] HeadlessRunOutcome RunHeadless(const HeadlessRunSettings& settings, std::ostream& out,
                                             std::ostream& err);

} // namespace app
