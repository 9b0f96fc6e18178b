// Dispatching the tapstrike command.
#include "app/app_main.h"

#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/headless_run.h"
#include "app/level_table.h"
#include "app/route_check.h"
#include "app/run_settings.h"
#include "engine/assets/content.h"
#include "engine/storage/data_directory.h"
#include "game/content_types.h"

#include <cstdlib>
#include <optional>
#include <ostream>

#ifndef TAPSTRIKE_VERSION
#define TAPSTRIKE_VERSION "0.0.0"
#endif

namespace app {

namespace {

int CheckContent(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
    engine::ContentErrors errors = engine::CheckContent(folder, game::AllContentTypes());
    const engine::ContentErrors routes = CheckLevelRoutes(folder);
    errors.insert(errors.end(), routes.begin(), routes.end());
    if (errors.empty()) {
        out << "content OK: " << folder.string() << "\n";
        return EXIT_SUCCESS;
    }
    err << engine::FormatErrors(errors);
    err << errors.size() << (errors.size() == 1 ? " content error" : " content errors") << " in "
        << folder.string() << "\n";
    return BadInputStatus;
}

/// `tapstrike levels`: the world table as JSON, for scripts that go through the campaign.
int PrintLevels(const std::filesystem::path& folder, std::ostream& out, std::ostream& err) {
    const LevelTable table = ReadLevelTable(folder);
    if (!table.error.empty()) {
        err << table.error << "\n";
        return BadInputStatus;
    }
    out << LevelTableJson(table) << "\n";
    return EXIT_SUCCESS;
}

/// The data directory the options name, or the user's; empty (told on `err`) when none can be
/// chosen.
std::optional<std::filesystem::path> DataDirectory(const AppOptions& options, std::ostream& err) {
    engine::DataDirectoryResult directory = engine::ResolveDataDirectoryFromEnvironment(
        options.dataDir ? std::string_view(*options.dataDir) : std::string_view());
    if (directory.error.empty()) return std::move(directory.directory);
    err << directory.error << "\n";
    return std::nullopt;
}

int PrintSave(const AppOptions& options, std::ostream& out, std::ostream& err) {
    const std::optional<std::filesystem::path> directory = DataDirectory(options, err);
    if (!directory) return BadInputStatus;
    const SavedDocument document = ReadSavedDocument(*directory);
    if (!document.error.empty()) {
        err << document.error << "\n";
        return BadInputStatus;
    }
    if (!document.text) {
        err << "no saved game in " << directory->string() << "\n";
        return EXIT_FAILURE;
    }
    out << *document.text << "\n";
    return EXIT_SUCCESS;
}

/// The headless run the options ask for, before a replay or the data directory has a say.
HeadlessRunSettings HeadlessSettingsFor(const AppOptions& options,
                                        const std::filesystem::path& contentFolder) {
    HeadlessRunSettings run;
    run.session = SessionSettingsFor(options, contentFolder,
                                     AdSettingsFile(options.adsSettings, contentFolder));
    run.frameSeconds = options.frameSeconds;
    run.levels = options.levels;
    run.maxFrames = options.maxFrames;
    if (options.record) run.record = *options.record;
    if (options.summaryJson) run.summaryJson = *options.summaryJson;
    return run;
}

/// A replay starts from the recorded save, kept in memory: the user's own save is never
/// touched, and nothing else on disk changes the run. False (told on `err`) when the record
/// file cannot be read.
bool StartFromRecording(HeadlessRunSettings& run, const std::filesystem::path& file,
                        std::ostream& err) {
    RecordingReadResult read = ReadRunRecording(file);
    if (!read.error.empty()) {
        err << read.error << "\n";
        return false;
    }
    const RunStart& start = read.recording.start;
    run.session.seed = start.seed;
    run.session.offline = start.offline;
    run.session.adNetwork = start.adNetwork;
    run.session.storedValues = start.store;
    run.frameSeconds = start.frameSeconds;
    if (HashFolder(run.session.contentFolder) != start.contentHash) {
        err << "replay: the content folder differs from the recorded run's; the replay may not "
               "match\n";
    }
    run.replay = std::move(read.recording);
    return true;
}

/// The run's save and logs go to the data directory; false (told on `err`) when none can be
/// chosen.
bool UseDataDirectory(HeadlessRunSettings& run, const AppOptions& options, std::ostream& err) {
    run.session.dataDirectory = DataDirectory(options, err);
    return run.session.dataDirectory.has_value();
}

/// One line on what the run is about to do, so that a log of it says how to repeat it.
void Announce(const HeadlessRunSettings& run, const AppOptions& options, std::ostream& out) {
    out << "Tapstrike " TAPSTRIKE_VERSION " headless: "
        << (run.replay ? "replay of " + *options.replay
            : run.bot  ? std::string("autoplay") +
                            (options.botSkill ? " (" + *options.botSkill + ")" : std::string())
                      : std::string("nobody playing"))
        << ", seed " << run.session.seed << ", frame " << run.frameSeconds << " s";
    if (run.levels) out << ", " << *run.levels << (*run.levels == 1 ? " level" : " levels");
    if (run.session.startLevel)
        out << " from world " << run.session.startLevel->world << " level "
            << run.session.startLevel->level;
    if (run.session.dataDirectory)
        out << ", data in " << run.session.dataDirectory->string();
    else
        out << ", nothing saved";
    out << "\n" << std::flush;
}

int PlayHeadless(const AppOptions& options, const std::filesystem::path& contentFolder, bool demo,
                 std::ostream& out, std::ostream& err) {
    HeadlessRunSettings run = HeadlessSettingsFor(options, contentFolder);
    if (options.replay) {
        if (!StartFromRecording(run, *options.replay, err)) return BadInputStatus;
    } else if (!demo) {
        if (!UseDataDirectory(run, options, err)) return BadInputStatus;
    }
    if (options.autoplay || demo) run.bot = BotSettingsFor(options, run.session.seed);
    if (!run.bot && !run.replay && !run.maxFrames && !run.levels) {
        err << "nobody plays a headless run without --autoplay or --replay FILE: add one of them, "
               "or --levels N "
               "or --max-frames N to bound the run\n";
        return BadInputStatus;
    }
    Announce(run, options, out);
    return RunHeadless(run, out, err).exitStatus;
}

/// `tapstrike` alone where no window can open: a short run with the bot at the controls, and
/// a pointer at the options that do more.
int PlayDemo(const AppOptions& options, const std::filesystem::path& contentFolder,
             bool buildHasWindow, std::ostream& out, std::ostream& err) {
    out << (buildHasWindow ? "No display found" : "This build has no window")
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

/// Headless because it was asked for, or because no window can open (said on `err`).
int PlayWithoutWindow(const AppOptions& options, const std::filesystem::path& contentFolder,
                      bool buildHasWindow, std::ostream& out, std::ostream& err) {
    if (!options.WantsHeadless()) {
        err << (buildHasWindow ? "no display ($DISPLAY, $WAYLAND_DISPLAY): "
                               : "this build has no window: ")
            << "running headless\n";
    }
    if (options.screenshot) {
        err << "--screenshot needs a window\n";
        return BadInputStatus;
    }
    return PlayHeadless(options, contentFolder, false, out, err);
}

/// The play command: in the window when one can open, else headless.
int Play(const AppOptions& options, const std::filesystem::path& contentFolder,
         const AppHooks& hooks, std::ostream& out, std::ostream& err) {
    const bool buildHasWindow = static_cast<bool>(hooks.runWindowed);
    // A screenshot runs in the window's renderer, which brings its own virtual display.
    const bool windowPossible = buildHasWindow && (DisplayPresent() || options.screenshot);
    if (options.noArguments && !windowPossible)
        return PlayDemo(options, contentFolder, buildHasWindow, out, err);
    if (options.WantsHeadless() || !windowPossible)
        return PlayWithoutWindow(options, contentFolder, buildHasWindow, out, err);

    const std::optional<std::filesystem::path> directory = DataDirectory(options, err);
    if (!directory) return BadInputStatus;
    return hooks.runWindowed(WindowedRunRequest{
        options, contentFolder, AdSettingsFile(options.adsSettings, contentFolder), *directory});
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
    case Command::Levels:
        return PrintLevels(options.levelsDir ? std::filesystem::path(*options.levelsDir)
                                             : contentFolder,
                           out, err);
    case Command::Play:
        break;
    }

    return Play(options, contentFolder, hooks, out, err);
}

} // namespace app
