// Dispatching the tapstrike command.
#include "app/app_main.h"

#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/headless_run.h"
#include "engine/assets/content.h"
#include "engine/storage/data_directory.h"
#include "game/content_types.h"

#include <cstdlib>
#include <ostream>

#ifndef TAPSTRIKE_VERSION
#define TAPSTRIKE_VERSION "0.0.0"
#endif

namespace app {

namespace {

int CheckContent(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
    const engine::ContentErrors errors = engine::CheckContent(folder, game::AllContentTypes());
    if (errors.empty()) {
        out << "content OK: " << folder.string() << "\n";
        return EXIT_SUCCESS;
    }
    err << engine::FormatErrors(errors);
    err << errors.size() << (errors.size() == 1 ? " content error" : " content errors") << " in "
        << folder.string() << "\n";
    return BadInputStatus;
}

/// The data directory the options name, or the user's; the message when none can be chosen.
engine::DataDirectoryResult DataDirectory(const AppOptions& options) {
    return engine::ResolveDataDirectoryFromEnvironment(
        options.dataDir ? std::string_view(*options.dataDir) : std::string_view());
}

int PrintSave(const AppOptions& options, std::ostream& out, std::ostream& err) {
    const engine::DataDirectoryResult directory = DataDirectory(options);
    if (!directory.error.empty()) {
        err << directory.error << "\n";
        return BadInputStatus;
    }
    const SavedDocument document = ReadSavedDocument(directory.directory);
    if (!document.error.empty()) {
        err << document.error << "\n";
        return BadInputStatus;
    }
    if (!document.text) {
        err << "no saved game in " << directory.directory.string() << "\n";
        return EXIT_FAILURE;
    }
    out << *document.text << "\n";
    return EXIT_SUCCESS;
}

int PlayHeadless(const AppOptions& options, const std::filesystem::path& contentFolder, bool demo,
                 std::ostream& out, std::ostream& err) {
    HeadlessRunSettings run;
    SessionSettings& session = run.session;
    session.contentFolder = contentFolder;
    session.adSettingsFile = AdSettingsFile(options.adsSettings, contentFolder);
    session.seed = options.seed;
    session.offline = options.offline;
    run.frameSeconds = options.frameSeconds;
    run.levels = options.levels;
    run.maxFrames = options.maxFrames;
    if (options.record) run.record = *options.record;
    if (options.summaryJson) run.summaryJson = *options.summaryJson;

    if (options.replay) {
        RecordingReadResult read = ReadRunRecording(*options.replay);
        if (!read.error.empty()) {
            err << read.error << "\n";
            return BadInputStatus;
        }
        // A replay starts from the recorded save, kept in memory: the user's own save is never
        // touched, and nothing else on disk changes the run.
        const RunStart& start = read.recording.start;
        session.seed = start.seed;
        session.offline = start.offline;
        session.adNetwork = start.adNetwork;
        session.storedValues = start.store;
        run.frameSeconds = start.frameSeconds;
        if (HashFolder(contentFolder) != start.contentHash) {
            err << "replay: the content folder differs from the recorded run's; the replay may not "
                   "match\n";
        }
        run.replay = std::move(read.recording);
    } else if (!demo) {
        const engine::DataDirectoryResult directory = DataDirectory(options);
        if (!directory.error.empty()) {
            err << directory.error << "\n";
            return BadInputStatus;
        }
        session.dataDirectory = directory.directory;
    }
    if (options.autoplay || demo) {
        run.bot = BotSettings{};
        run.bot->accuracy = options.botAccuracy;
        run.bot->rescue = options.botRescue;
        run.bot->seed = session.seed;
    }
    if (!run.bot && !run.replay && !run.maxFrames && !run.levels) {
        err << "nobody plays a headless run without --autoplay or --replay FILE: add one of them, "
               "or --levels N "
               "or --max-frames N to bound the run\n";
        return BadInputStatus;
    }

    out << "Tapstrike " TAPSTRIKE_VERSION " headless: "
        << (run.replay ? "replay of " + *options.replay
            : run.bot  ? std::string("autoplay")
                       : std::string("nobody playing"))
        << ", seed " << session.seed << ", frame " << run.frameSeconds << " s";
    if (run.levels) out << ", " << *run.levels << (*run.levels == 1 ? " level" : " levels");
    if (session.dataDirectory)
        out << ", data in " << session.dataDirectory->string();
    else
        out << ", nothing saved";
    out << "\n" << std::flush;

    const HeadlessRunOutcome outcome = RunHeadless(run, out, err);
    return outcome.exitStatus;
}

} // namespace

int RunApp(const std::vector<std::string>& arguments, const std::filesystem::path& executable,
           const AppHooks& hooks, std::ostream& out, std::ostream& err) {
    const ParseOutcome parsed = ParseCommandLine(arguments, out, err);
    if (parsed.exitStatus) return *parsed.exitStatus;
    const AppOptions& options = parsed.options;
    const std::filesystem::path contentFolder = ContentFolder(options.contentDir, executable);

    switch (options.command) {
    case Command::CheckContent:
        return CheckContent(
            options.checkDir ? std::filesystem::path(*options.checkDir) : contentFolder, out, err);
    case Command::PrintSave:
        return PrintSave(options, out, err);
    case Command::Play:
        break;
    }

    // A screenshot runs in the window's renderer, which brings its own virtual display.
    const bool windowPossible = hooks.runWindowed && (DisplayPresent() || options.screenshot);
    if (options.noArguments && !windowPossible) {
        out << (hooks.runWindowed ? "No display found" : "This build has no window")
            << ": playing a short headless demo (" << DemoLevels
            << " levels, the bot at the controls).\n";
        AppOptions demo = options;
        demo.levels = DemoLevels;
        const int status = PlayHeadless(demo, contentFolder, true, out, err);
        out << "Try `tapstrike --help`: --headless --autoplay --levels N --seed S play longer "
               "runs, --record FILE and "
               "--replay FILE repeat one exactly, --summary-json FILE writes the numbers.\n";
        return status;
    }
    if (options.WantsHeadless() || !windowPossible) {
        if (!options.WantsHeadless()) {
            err << (hooks.runWindowed ? "no display ($DISPLAY, $WAYLAND_DISPLAY): "
                                      : "this build has no window: ")
                << "running headless\n";
        }
        if (options.screenshot) {
            err << "--screenshot needs a window\n";
            return BadInputStatus;
        }
        return PlayHeadless(options, contentFolder, false, out, err);
    }

    const engine::DataDirectoryResult directory = DataDirectory(options);
    if (!directory.error.empty()) {
        err << directory.error << "\n";
        return BadInputStatus;
    }
    return hooks.runWindowed(WindowedRunRequest{options, contentFolder,
                                                AdSettingsFile(options.adsSettings, contentFolder),
                                                directory.directory});
}

} // namespace app
