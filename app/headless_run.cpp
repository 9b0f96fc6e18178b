// The headless run loop.
#include "app/headless_run.h"

#include "app/options.h"
#include "app/state_hash.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace app {

namespace {

/// Exit status of a run stopped by Ctrl+C, as shells expect.
constexpr int InterruptedStatus = 130;

// Set by the signal handler: the run stops after the frame in progress and still reports.
volatile std::sig_atomic_t interruptRequested = 0;

extern "C" void OnInterrupt(int) {
    interruptRequested = 1;
}

/// Installs the Ctrl+C handler for the run and puts the previous one back afterwards.
class InterruptGuard {
public:
    InterruptGuard() : previous(std::signal(SIGINT, OnInterrupt)) { interruptRequested = 0; }
    ~InterruptGuard() { std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    void (*previous)(int);
};

/// How many error-log lines a run without files repeats at its end.
constexpr std::size_t ErrorLinesShown = 10;

/// Error-log lines of a run: drained from the capture of a run without files, or the growth of
/// errors.log in the data directory.
class ErrorLogWatch {
public:
    explicit ErrorLogWatch(const std::optional<std::filesystem::path>& directory) {
        if (directory) {
            file = *directory / "errors.log";
            startSize = SizeOf(*file);
        }
    }
    /// Takes the captured lines (keeping memory flat over a long run).
    void Drain(engine::Log& log) {
        if (file) return;
        for (const std::string& line : log.ErrorLines()) {
            if (shown.size() < ErrorLinesShown) shown.push_back(line);
            ++count;
        }
        log.ClearCapture();
    }
    void Report(std::ostream& err) const {
        if (file) {
            if (SizeOf(*file) > startSize)
                err << "the error log has new lines: " << file->string() << "\n";
            return;
        }
        if (count == 0) return;
        err << count << (count == 1 ? " line" : " lines") << " in the error log";
        err << (count > shown.size() ? ", the first ones:\n" : ":\n");
        for (const std::string& line : shown)
            err << "  " << line << "\n";
    }

private:
    static std::uintmax_t SizeOf(const std::filesystem::path& path) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(path, ec);
        return ec ? 0 : size;
    }
    std::optional<std::filesystem::path> file;
    std::uintmax_t startSize = 0;
    std::vector<std::string> shown;
    std::size_t count = 0;
};

enum class StopReason { Levels, Quit, FrameLimit, ReplayEnd, Interrupted, Stalled };

} // namespace

HeadlessRunOutcome RunHeadless(const HeadlessRunSettings& settings, std::ostream& out,
                               std::ostream& err) {
    HeadlessRunOutcome outcome;
    GameSession::OpenResult opened = GameSession::Open(settings.session);
    if (!opened.session) {
        err << opened.error << "\n";
        outcome.exitStatus = BadInputStatus;
        return outcome;
    }
    GameSession& session = *opened.session;
    engine::Engine& engine = session.GetEngine();

    // The pointer: a recording's inputs, or the scripted finger the bot taps with; recorded on
    // its way in when asked.
    std::unique_ptr<RunRecorder> recorder;
    if (settings.record) {
        RunStart start;
        start.seed = settings.session.seed;
        start.frameSeconds = settings.frameSeconds;
        start.offline = settings.session.offline;
        start.contentHash = HashFolder(settings.session.contentFolder);
        start.adNetwork = session.AdSettings().localNetwork;
        start.store = session.StartingStore();
        recorder = std::make_unique<RunRecorder>(*settings.record, start);
        if (!recorder->Error().empty()) {
            err << recorder->Error() << "\n";
            outcome.exitStatus = BadInputStatus;
            return outcome;
        }
    }
    std::unique_ptr<engine::PointerSource> source;
    engine::ScriptedPointerSource* finger = nullptr;
    std::uint64_t replayFrames = 0;
    if (settings.replay) {
        auto replay = std::make_unique<ReplayPointerSource>(settings.replay->inputs);
        replayFrames =
            settings.replay->end ? settings.replay->end->frames : replay->LastInputFrame();
        source = std::move(replay);
    } else {
        auto scripted = std::make_unique<engine::ScriptedPointerSource>();
        finger = scripted.get();
        source = std::move(scripted);
    }
    if (recorder) source = std::make_unique<RecordingPointerSource>(std::move(source), *recorder);
    engine.Module<engine::PointerInput>().SetSource(std::move(source));
    std::optional<AutoplayBot> bot;
    if (settings.bot && finger) bot.emplace(engine, *finger, *settings.bot);

    ProgressBar progress(settings.progressBar ? stderr : nullptr, settings.levels);
    FrameTimes frameTimes;
    ErrorLogWatch errorLog(settings.session.dataDirectory);
    InterruptGuard interruptGuard;
    const auto wallStart = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    int levelEndsSeen = 0;
    double lastLevelEnd = 0.0; // real seconds
    StopReason reason = StopReason::Quit;

    while (true) {
        const RunTally& tally = session.Tally();
        if (tally.LevelEnds() != levelEndsSeen) {
            levelEndsSeen = tally.LevelEnds();
            lastLevelEnd = engine.GetTime().RealTime();
        }
        if (settings.replay) {
            if (frames >= replayFrames) {
                reason = StopReason::ReplayEnd;
                break;
            }
        } else if (settings.levels && tally.LevelEnds() >= *settings.levels) {
            reason = StopReason::Levels;
            break;
        }
        if (engine.GetApplication().IsQuitRequested()) {
            reason = StopReason::Quit;
            break;
        }
        if (interruptRequested) {
            reason = StopReason::Interrupted;
            break;
        }
        if (settings.maxFrames && frames >= *settings.maxFrames) {
            reason = StopReason::FrameLimit;
            break;
        }
        if (bot && engine.GetTime().RealTime() - lastLevelEnd > settings.stallSeconds) {
            reason = StopReason::Stalled;
            break;
        }
        if (const std::string failed = session.BaseSceneError(); !failed.empty()) {
            progress.Finish();
            err << failed << "the base scene of " << settings.session.contentFolder.string()
                << " did not load\n";
            outcome.exitStatus = BadInputStatus;
            return outcome;
        }

        if (bot) bot->BeforeFrame();
        const auto before = std::chrono::steady_clock::now();
        engine.Frame(settings.frameSeconds);
        const auto after = std::chrono::steady_clock::now();
        frameTimes.Add(std::chrono::duration<double, std::milli>(after - before).count());
        ++frames;
        errorLog.Drain(engine.GetLog());
        progress.Update(session.Tally().LevelEnds(), frames);
    }
    progress.Finish();
    errorLog.Drain(engine.GetLog());
    errorLog.Report(err);

    RunSummary& summary = outcome.summary;
    summary.tally = session.Tally();
    summary.money = session.Money();
    summary.frames = frames;
    summary.frameMsP50 = frameTimes.Percentile(0.50);
    summary.frameMsP99 = frameTimes.Percentile(0.99);
    summary.frameMsMax = frameTimes.Max();
    summary.stateHash = StateHash(engine);
    summary.gameSeconds = engine.GetTime().GameTime();
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (bot) outcome.bot = bot->Counts();

    PrintSummary(out, summary);
    if (bot) {
        out << "bot: " << outcome.bot.throws << " throws, " << outcome.bot.misses
            << " misses on purpose, " << outcome.bot.presses << " controls pressed\n";
    }

    switch (reason) {
    case StopReason::Interrupted:
        err << "interrupted after " << frames << " frames\n";
        outcome.exitStatus = InterruptedStatus;
        break;
    case StopReason::Stalled:
        err << "the bot made no progress for " << settings.stallSeconds
            << " s of game-clock real time (" << (bot ? bot->Describe() : std::string("no bot"))
            << "); the run stopped\n";
        outcome.exitStatus = RunFailedStatus;
        break;
    case StopReason::Levels:
    case StopReason::Quit:
    case StopReason::FrameLimit:
    case StopReason::ReplayEnd:
        break;
    }

    if (recorder) {
        const RunEnd end{frames, HexDigits(summary.stateHash), summary.tally.levelsWon,
                         summary.tally.levelsLost};
        if (!recorder->Finish(end)) {
            err << recorder->Error() << "\n";
            if (outcome.exitStatus == 0) outcome.exitStatus = RunFailedStatus;
        }
    }
    if (settings.replay) {
        if (!settings.replay->end) {
            out << "replay: the recording has no end line (cut short); nothing to compare the "
                   "final state with\n";
        } else if (settings.replay->end->stateHash == HexDigits(summary.stateHash) &&
                   settings.replay->end->frames == frames) {
            outcome.replayMatched = true;
            out << "replay: the final state matches the recording ("
                << settings.replay->end->stateHash << ")\n";
        } else {
            err << "replay: the final state differs from the recording: recorded "
                << settings.replay->end->stateHash << " after " << settings.replay->end->frames
                << " frames, replayed " << HexDigits(summary.stateHash) << " after " << frames
                << " frames\n";
            if (HashFolder(settings.session.contentFolder) != settings.replay->start.contentHash) {
                err << "replay: the content folder has changed since the recording\n";
            }
            if (outcome.exitStatus == 0) outcome.exitStatus = RunFailedStatus;
        }
    }
    if (settings.summaryJson) {
        if (const std::string failed = WriteSummaryJson(*settings.summaryJson, summary);
            !failed.empty()) {
            err << failed << "\n";
            if (outcome.exitStatus == 0) outcome.exitStatus = RunFailedStatus;
        }
    }
    return outcome;
}

} // namespace app
