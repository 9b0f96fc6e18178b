// The tapstrike command line on CLI11.
#include "app/options.h"

#include "app/run_limits.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#ifndef TAPSTRIKE_VERSION
#define TAPSTRIKE_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr const char* Description =
    "Tapstrike: tap to throw, spare the hostages.\n"
    "With a display it opens a window; without one (or with --headless) it runs on a fixed frame\n"
    "clock. `tapstrike` alone on a machine without a display plays a short demo.";

/// The options that others name in their exclusions, and the answers parsed into something
/// other than AppOptions first. CLI11 writes into it while it parses, so it outlives the parse.
struct Declared {
    // --- how the run goes ---
    CLI::Option* autoplay = nullptr;
    CLI::Option* levels = nullptr;
    CLI::Option* seed = nullptr;
    CLI::Option* frameDt = nullptr;
    CLI::Option* maxFrames = nullptr;
    CLI::Option* startLevel = nullptr;
    std::string startLevelText; ///< "W:L", turned into AppOptions::startLevel
    // --- outputs ---
    CLI::Option* record = nullptr;
    CLI::Option* replay = nullptr;
    CLI::Option* printSave = nullptr;
    bool printSaveWanted = false; ///< turned into Command::PrintSave
    // --- the bot ---
    CLI::Option* accuracy = nullptr;
    CLI::Option* rescue = nullptr;
    CLI::Option* skill = nullptr;
    std::string rescueAnswer = "yes"; ///< "yes" or "no", turned into AppOptions::botRescue
    // --- the window and the tools ---
    CLI::Option* screenshot = nullptr;
    std::string windowSize; ///< "WxH", turned into AppOptions::windowWidth and windowHeight
    CLI::App* checkContent = nullptr;
    CLI::App* levelsCommand = nullptr;
};

/// Digits only and within 64 bits, so that a signed, negative or longer seed is refused with a
/// message saying what is expected, never clamped to some other seed.
CLI::Validator WholeNumber() {
    return CLI::Validator(
        [](const std::string& text) {
            std::uint64_t value = 0;
            const char* end = text.data() + text.size();
            const auto [stop, ec] = std::from_chars(text.data(), end, value);
            const bool digitsOnly =
                !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            return digitsOnly && ec == std::errc() && stop == end
                       ? std::string()
                       : "expected a whole number from 0 to 18446744073709551615, got " + text;
        },
        "");
}

/// A number that is neither NaN nor infinite: ranges alone let NaN through, as every comparison
/// with it is false.
CLI::Validator FiniteNumber() {
    return CLI::Validator(
        [](const std::string& text) {
            double value = 0.0;
            const bool read = CLI::detail::lexical_cast(text, value);
            return read && std::isfinite(value) ? std::string()
                                                : "expected a finite number, got " + text;
        },
        "");
}

/// The window's size as "WxH" in points, each side within a phone's or a desktop's screen.
constexpr int SmallestWindowSide = 240, LargestWindowSide = 4096;
bool ReadWindowSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
    const auto side = [](const std::string& digits, int& value) {
        if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(digits);
        return value >= SmallestWindowSide && value <= LargestWindowSide;
    };
    return side(text.substr(0, x), width) && side(text.substr(x + 1), height);
}
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](const std::string& text) {
            int width = 0, height = 0;
            return ReadWindowSize(text, width, height)
                       ? std::string()
                       : "expected WIDTHxHEIGHT in points, each from " +
                             std::to_string(SmallestWindowSide) + " to " +
                             std::to_string(LargestWindowSide) + ", got " + text;
        },
        "");
}

/// "W:L", world and level within it, each a whole number from 1; the content is not known yet,
/// so whether the level exists is checked once it is.
constexpr int LargestLevelPlace = 100000;
bool ReadLevelPlace(const std::string& text, LevelPlace& place) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const auto number = [](const std::string& digits, int& value) {
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoi(digits);
        return value >= 1 && value <= LargestLevelPlace;
    };
    return number(text.substr(0, colon), place.world) &&
           number(text.substr(colon + 1), place.level);
}
CLI::Validator LevelPlaceText() {
    return CLI::Validator(
        [](const std::string& text) {
            LevelPlace place;
            return ReadLevelPlace(text, place)
                       ? std::string()
                       : "expected WORLD:LEVEL, each a whole number from 1 (1:1 is the first "
                         "level), got " +
                             text;
        },
        "");
}

/// A path that names something: an empty one would fall back to another place unseen.
CLI::Validator NonEmptyPath() {
    return CLI::Validator(
        [](const std::string& text) {
            return text.empty() ? std::string("expected a path, got an empty text") : std::string();
        },
        "");
}

// Each group below declares its options in the order --help lists them.

void AddRunOptions(CLI::App& cli, AppOptions& o, Declared& d) {
    cli.add_flag("--headless", o.headless,
                 "no window: a fixed frame clock, as fast as the machine goes");
    d.autoplay =
        cli.add_flag("--autoplay", o.autoplay, "the bot plays, through the same taps as a player");
    d.levels = cli.add_option("--levels", o.levels, "stop after N level ends (won or lost)")
                   ->type_name("N")
                   ->check(CLI::Range(1, 100000000));
    d.seed =
        cli.add_option("--seed", o.seed, "seed of the game's, the bot's and the adverts' chance")
            ->type_name("S")
            ->check(WholeNumber());
    d.frameDt = cli.add_option("--frame-dt", o.frameSeconds,
                               "frame time of headless runs in seconds (default 1/60)")
                    ->type_name("SECONDS")
                    ->check(FiniteNumber())
                    ->check(CLI::Range(0.0001f, 0.25f));
    d.maxFrames = cli.add_option("--max-frames", o.maxFrames, "stop the run after N frames")
                      ->type_name("N")
                      ->check(CLI::Range(std::uint64_t{1}, MaxRunFrames));
    cli.add_flag("--offline", o.offline,
                 "the device reports that the internet is not reachable (and no advert loads)");
    d.startLevel =
        cli.add_option("--start-level", d.startLevelText,
                       "start a fresh save at level L of world W (1-based; `tapstrike levels` "
                       "lists them);\nthe data directory must hold no saved game yet")
            ->type_name("W:L")
            ->check(LevelPlaceText());
}

void AddDataLocations(CLI::App& cli, AppOptions& o) {
    cli.add_option("--data-dir", o.dataDir,
                   "where the save, the analytics events and the logs live\n"
                   "(default: $XDG_DATA_HOME/tapstrike or ~/.local/share/tapstrike)")
        ->type_name("DIR")
        ->check(NonEmptyPath());
    cli.add_option("--content-dir", o.contentDir,
                   "content folder (default: $TAPSTRIKE_CONTENT_DIR, else the shipped one)")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory.description(""));
    cli.add_option("--ads-settings", o.adsSettings,
                   "advert settings file: SDK key, unit ids, how the local network behaves\n"
                   "(default: the shipped sdk/ads/default_ad_settings.json)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""));
}

void AddOutputs(CLI::App& cli, AppOptions& o, Declared& d) {
    cli.add_option("--summary-json", o.summaryJson,
                   "write the end-of-run summary as JSON (implies --headless)")
        ->type_name("FILE");
    d.record =
        cli.add_option("--record", o.record,
                       "write the seed, frame time and every input of the run (implies --headless)")
            ->type_name("FILE");
    d.replay = cli.add_option("--replay", o.replay,
                              "play a recorded run again, exactly, and compare its final state "
                              "(implies --headless;\n"
                              "the save it starts from is the recorded one, kept in memory)")
                   ->type_name("FILE")
                   ->check(CLI::ExistingFile.description(""));
    d.printSave = cli.add_flag("--print-save", d.printSaveWanted,
                               "print the saved game document (\"GameData\") and exit");
}

void AddBotOptions(CLI::App& cli, AppOptions& o, Declared& d) {
    d.accuracy = cli.add_option("--bot-accuracy", o.botAccuracy,
                                "chance in 0..1 that a bot's throw is aimed at its target")
                     ->type_name("P")
                     ->check(FiniteNumber())
                     ->check(CLI::Range(0.0, 1.0));
    d.rescue = cli.add_option("--bot-rescue", d.rescueAnswer,
                              "whether the bot takes the second chance (watches the advert)")
                   ->type_name("yes|no")
                   ->check(CLI::IsMember({"yes", "no"}));
    d.skill = cli.add_option("--bot-skill", o.botSkill,
                             "the bot plays with a person's limits: a reaction time, a finger's "
                             "scatter,\na shortest time between taps (README: \"The bot\")")
                  ->type_name("novice|casual|expert")
                  ->check(CLI::IsMember({"novice", "casual", "expert"}));
}

void AddWindowOptions(CLI::App& cli, AppOptions& o, Declared& d) {
    d.screenshot = cli.add_option("--screenshot", o.screenshot,
                                  "windowed: write the frame shown at --at as a PNG, then exit")
                       ->type_name("FILE");
    cli.add_option("--at", o.screenshotAt,
                   "seconds of the run at which --screenshot is taken: game time, plus real time "
                   "while the game is frozen")
        ->type_name("SECONDS")
        ->check(FiniteNumber())
        ->check(CLI::Range(0.0, 86400.0))
        ->needs(d.screenshot);
    cli.add_option("--window", d.windowSize,
                   "windowed: the window's size in points (default 540x960, portrait 9:16)")
        ->type_name("WxH")
        ->check(WindowSize());
}

void AddTools(CLI::App& cli, AppOptions& o, Declared& d) {
    d.checkContent = cli.add_subcommand(
        "check-content", "check every file of a content folder; exit 2 listing every error");
    d.checkContent
        ->add_option("DIR", o.checkDir, "content folder (default: the content folder in use)")
        ->check(CLI::ExistingDirectory.description(""));
    d.levelsCommand = cli.add_subcommand(
        "levels", "print the campaign's worlds and how many levels each holds, as JSON");
    d.levelsCommand
        ->add_option("DIR", o.levelsDir, "content folder (default: the content folder in use)")
        ->check(CLI::ExistingDirectory.description(""));
}

/// Combinations that cannot mean anything: a replay repeats a recorded run as it was, so it
/// takes none of the settings the recording fixed.
void AddExclusions(const Declared& d) {
    d.accuracy->needs(d.autoplay);
    d.rescue->needs(d.autoplay);
    d.skill->needs(d.autoplay);
    d.replay->excludes(d.autoplay)
        ->excludes(d.record)
        ->excludes(d.seed)
        ->excludes(d.frameDt)
        ->excludes(d.levels)
        ->excludes(d.maxFrames)
        ->excludes(d.startLevel);
    d.printSave->excludes(d.autoplay)
        ->excludes(d.record)
        ->excludes(d.replay)
        ->excludes(d.startLevel);
    d.screenshot->excludes(d.replay)->excludes(d.record);
}

void Declare(CLI::App& cli, AppOptions& o, Declared& d) {
    cli.set_version_flag("--version", "Tapstrike " TAPSTRIKE_VERSION);
    AddRunOptions(cli, o, d);
    AddDataLocations(cli, o);
    AddOutputs(cli, o, d);
    AddBotOptions(cli, o, d);
    AddWindowOptions(cli, o, d);
    AddTools(cli, o, d);
    AddExclusions(d);
}

/// Parses into what `cli` declared; the status to exit with when the parse ends the command.
std::optional<int> Parse(CLI::App& cli, const std::vector<std::string>& arguments,
                         std::ostream& out, std::ostream& err) {
    std::vector<std::string> reversed(arguments.rbegin(),
                                      arguments.rend()); // CLI11 pops from the back
    try {
        cli.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = cli.exit(e, out, err); // help, the version, or what was wrong
        return status == 0 ? 0 : BadInputStatus;
    }
    return std::nullopt;
}

/// What follows from the parsed answers: the command, the bot's second-chance choice.
void ApplyParsed(AppOptions& o, const Declared& d) {
    o.botRescue = d.rescueAnswer == "yes";
    if (!d.windowSize.empty()) ReadWindowSize(d.windowSize, o.windowWidth, o.windowHeight);
    if (!d.startLevelText.empty()) ReadLevelPlace(d.startLevelText, o.startLevel.emplace());
    if (d.checkContent->parsed())
        o.command = Command::CheckContent;
    else if (d.levelsCommand->parsed())
        o.command = Command::Levels;
    else if (d.printSaveWanted)
        o.command = Command::PrintSave;
}

/// A screenshot is taken in the window, so nothing that implies --headless goes with it.
std::optional<int> CheckCombinations(const AppOptions& o, std::ostream& err) {
    if (!o.screenshot || !o.WantsHeadless()) return std::nullopt;
    err << "--screenshot needs the window; it cannot be combined with --headless, "
           "--summary-json, "
           "--record or --replay\n";
    return BadInputStatus;
}

} // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                              std::ostream& err) {
    ParseOutcome outcome;
    AppOptions& o = outcome.options;
    o.noArguments = arguments.empty();

    CLI::App cli{Description, "tapstrike"};
    Declared declared;
    Declare(cli, o, declared);
    outcome.exitStatus = Parse(cli, arguments, out, err);
    if (outcome.exitStatus) return outcome;
    ApplyParsed(o, declared);
    outcome.exitStatus = CheckCombinations(o, err);
    return outcome;
}

} // namespace app
