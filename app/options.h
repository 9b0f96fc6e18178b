#pragma once
// The tapstrike command line: every option, its checks and its help text, parsed into one plain
// struct. Parsing never exits the process: the caller gets the status to exit with.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Exit status for bad options, bad settings, bad content or an unusable store.
inline constexpr int BadInputStatus = 2;
/// Exit status of a run that went wrong while playing (a stalled bot, a replay that diverged).
inline constexpr int RunFailedStatus = 1;

/// What the command line asked for.
enum class Command : std::uint8_t {
    Play,         ///< play: windowed, or headless when asked or without a display
    CheckContent, ///< `check-content [DIR]`
    PrintSave,    ///< `--print-save`
    Levels,       ///< `levels [DIR]`: the campaign's worlds and their levels
};

/// A level of the campaign, 1-based as a person counts: world 1, level 1 is the first.
struct LevelPlace {
    int world = 1;
    int level = 1; ///< within its world
};

struct AppOptions {
    Command command = Command::Play;
    bool noArguments = false; ///< the command line was empty (the no-display demo applies)

    // --- how the run goes ---
    bool headless = false;                  ///< no window, fixed frame clock
    bool autoplay = false;                  ///< the bot plays
    std::optional<int> levels;              ///< stop after this many level ends
    std::uint64_t seed = 1;                 ///< the engine's random source, the bot's, the ads'
    float frameSeconds = 1.0f / 60.0f;      ///< the fixed frame time of headless runs
    std::optional<std::uint64_t> maxFrames; ///< stop after this many frames (a safety limit)
    bool offline = false;                   ///< the device reports no internet
    std::optional<LevelPlace> startLevel;   ///< a fresh save starts at this level

    // --- where things are ---
    std::optional<std::string> dataDir;     ///< store, events and logs; default: XDG data home
    std::optional<std::string> contentDir;  ///< content folder; default: the shipped one
    std::optional<std::string> adsSettings; ///< advert settings file; default: the shipped one

    // --- outputs ---
    std::optional<std::string> summaryJson; ///< write the end-of-run summary as JSON here
    std::optional<std::string> record;      ///< write the run's inputs here
    std::optional<std::string> replay;      ///< play the inputs recorded here

    // --- the bot ---
    double botAccuracy = 1.0;            ///< chance that a throw is aimed at its target
    bool botRescue = true;               ///< accept the second chance (watch the advert)
    std::optional<std::string> botSkill; ///< "novice", "casual" or "expert": a person's limits

    // --- the window (drawn by the windowed run) ---
    std::optional<std::string> screenshot; ///< write the frame shown at `screenshotAt` here
    double screenshotAt = 0.0;             ///< game seconds
    int windowWidth = 540;                 ///< the window's size in points (portrait 9:16)
    int windowHeight = 960;

    // --- check-content ---
    std::optional<std::string> checkDir; ///< folder to check; default: the content folder
    // --- levels ---
    std::optional<std::string> levelsDir; ///< content folder to list; default: the one in use

    /// True when the run uses the fixed frame clock without a window: asked for, or implied by
    /// an option that only makes sense on it (record, replay, summary).
    [[nodiscard]] bool WantsHeadless() const noexcept {
        return headless || record.has_value() || replay.has_value() || summaryJson.has_value();
    }
};

/// The options, or the status to exit with at once (help and version: 0; bad options: 2).
struct ParseOutcome {
    AppOptions options;
    std::optional<int> exitStatus; ///< set: exit now with this status
};

/// Parses `arguments` (without the program name). Help and version text go to `out`, what is
/// wrong with the options to `err`, one clear line plus a hint at --help.
[[nodiscard]] ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments,
                                            std::ostream& out, std::ostream& err);

} // namespace app
