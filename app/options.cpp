// The tapstrike command line on CLI11.
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

#ifndef TAPSTRIKE_VERSION
#define TAPSTRIKE_VERSION "0.0.0"
#endif

namespace app {

namespace {

constexpr const char* Description =
    "Tapstrike: tap to throw, spare the hostages.\n"
    "With a display it opens a window; without one (or with --headless) it runs on a fixed frame\n"
    "clock. `tapstrike` alone on a machine without a display plays a short demo.";

} // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                              std::ostream& err) {
    ParseOutcome outcome;
    AppOptions& o = outcome.options;
    o.noArguments = arguments.empty();

    CLI::App cli{Description, "tapstrike"};
    cli.set_version_flag("--version", "Tapstrike " TAPSTRIKE_VERSION);

    // --- how the run goes ---
    cli.add_flag("--headless", o.headless,
                 "no window: a fixed frame clock, as fast as the machine goes");
    CLI::Option* autoplay =
        cli.add_flag("--autoplay", o.autoplay, "the bot plays, through the same taps as a player");
    CLI::Option* levels =
        cli.add_option("--levels", o.levels, "stop after N level ends (won or lost)")
            ->type_name("N")
            ->check(CLI::Range(1, 100000000));
    CLI::Option* seed =
        cli.add_option("--seed", o.seed, "seed of the game's, the bot's and the adverts' chance")
            ->type_name("S")
            ->check(CLI::Validator(
                [](const std::string& text) {
                    return text.find_first_not_of("0123456789") == std::string::npos
                               ? std::string()
                               : "expected a whole number from 0 to 18446744073709551615, got " +
                                     text;
                },
                ""));
    CLI::Option* frameDt = cli.add_option("--frame-dt", o.frameSeconds,
                                          "frame time of headless runs in seconds (default 1/60)")
                               ->type_name("SECONDS")
                               ->check(CLI::Range(0.0001f, 0.25f));
    CLI::Option* maxFrames =
        cli.add_option("--max-frames", o.maxFrames, "stop the run after N frames")
            ->type_name("N")
            ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40));
    cli.add_flag("--offline", o.offline,
                 "the device reports that the internet is not reachable (and no advert loads)");

    // --- where things are ---
    cli.add_option("--data-dir", o.dataDir,
                   "where the save, the analytics events and the logs live\n"
                   "(default: $XDG_DATA_HOME/tapstrike or ~/.local/share/tapstrike)")
        ->type_name("DIR");
    cli.add_option("--content-dir", o.contentDir,
                   "content folder (default: $TAPSTRIKE_CONTENT_DIR, else the shipped one)")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory.description(""));
    cli.add_option("--ads-settings", o.adsSettings,
                   "advert settings file: SDK key, unit ids, how the local network behaves\n"
                   "(default: the shipped sdk/ads/default_ad_settings.json)")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""));

    // --- outputs ---
    cli.add_option("--summary-json", o.summaryJson,
                   "write the end-of-run summary as JSON (implies --headless)")
        ->type_name("FILE");
    CLI::Option* record =
        cli.add_option("--record", o.record,
                       "write the seed, frame time and every input of the run (implies --headless)")
            ->type_name("FILE");
    CLI::Option* replay =
        cli.add_option("--replay", o.replay,
                       "play a recorded run again, exactly, and compare its final state (implies "
                       "--headless;\n"
                       "the save it starts from is the recorded one, kept in memory)")
            ->type_name("FILE")
            ->check(CLI::ExistingFile.description(""));
    bool printSaveWanted = false;
    CLI::Option* printSave = cli.add_flag("--print-save", printSaveWanted,
                                          "print the saved game document (\"GameData\") and exit");

    // --- the bot ---
    CLI::Option* accuracy =
        cli.add_option("--bot-accuracy", o.botAccuracy,
                       "chance in 0..1 that a bot's throw is aimed at its target")
            ->type_name("P")
            ->check(CLI::Range(0.0, 1.0));
    std::string rescue = "yes";
    CLI::Option* rescueOption =
        cli.add_option("--bot-rescue", rescue,
                       "whether the bot takes the second chance (watches the advert)")
            ->type_name("yes|no")
            ->check(CLI::IsMember({"yes", "no"}));

    // --- the window ---
    CLI::Option* screenshot =
        cli.add_option("--screenshot", o.screenshot,
                       "windowed: write the frame shown at --at as a PNG, then exit")
            ->type_name("FILE");
    cli.add_option("--at", o.screenshotAt,
                   "seconds of the run at which --screenshot is taken: game time, plus real time "
                   "while the game is frozen")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.0, 86400.0))
        ->needs(screenshot);

    // --- tools ---
    CLI::App* check = cli.add_subcommand(
        "check-content", "check every file of a content folder; exit 2 listing every error");
    check->add_option("DIR", o.checkDir, "content folder (default: the content folder in use)")
        ->check(CLI::ExistingDirectory.description(""));

    accuracy->needs(autoplay);
    rescueOption->needs(autoplay);
    replay->excludes(autoplay)
        ->excludes(record)
        ->excludes(seed)
        ->excludes(frameDt)
        ->excludes(levels)
        ->excludes(maxFrames);
    printSave->excludes(autoplay)->excludes(record)->excludes(replay);
    screenshot->excludes(replay)->excludes(record);

    std::vector<std::string> reversed(arguments.rbegin(),
                                      arguments.rend()); // CLI11 pops from the back
    try {
        cli.parse(reversed);
    } catch (const CLI::ParseError& e) {
        const int status = cli.exit(e, out, err); // help, the version, or what was wrong
        outcome.exitStatus = status == 0 ? 0 : BadInputStatus;
        return outcome;
    }
    o.botRescue = rescue == "yes";
    if (check->parsed())
        o.command = Command::CheckContent;
    else if (printSaveWanted)
        o.command = Command::PrintSave;
    if (o.screenshot && o.WantsHeadless()) {
        err << "--screenshot needs the window; it cannot be combined with --headless, "
               "--summary-json, "
               "--record or --replay\n";
        outcome.exitStatus = BadInputStatus;
    }
    return outcome;
}

} // namespace app
