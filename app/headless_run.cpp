// The headless run loop: set-up (session, record file, pointer, bot), the frames until a stop
// condition holds, and the report at the end (summary, record file's end, replay verdict).
#include "app/headless_run.h"

#include "app/error_log_watch.h"
#include "app/interrupt_guard.h"
#include "app/options.h"
#include "app/run_limits.h"
#include "app/state_hash.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/storage/storage.h"
#include "game/characters/human.h"
#include "game/level/level_controller.h"
#include "game/save/save_manager.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace app {

namespace {

enum class StopReason { Levels, Quit, FrameLimit, ReplayEnd, Interrupted, Stalled };

/// What the tally does not count of each level: how long it ran, from its start control to its
/// end, and the hostages dead when it ended.
class LevelWatch {
public:
    /// Looks at the tally after a frame; a level that ended in it is still loaded then.
    void AfterFrame(const RunTally& tally, const engine::Engine& engine) {
        const double now = engine.GetTime().GameTime();
        if (tally.levelStarts != startsSeen) {
            startsSeen = tally.levelStarts;
            startedAt = now;
        }
        if (tally.LevelEnds() == endsSeen) return;
        endsSeen = tally.LevelEnds();
        seconds += now - startedAt;
        if (const game::LevelController* level = game::LevelController::instance) {
            for (const game::Human* human : level->HumansOnLevel()) {
                if (human->humanType == game::HumanType::Hostage && !human->alive) ++hostagesLost;
            }
        }
    }
    [[nodiscard]] double Seconds() const noexcept { return seconds; }
    [[nodiscard]] int HostagesLost() const noexcept { return hostagesLost; }

private:
    int startsSeen = 0;
    int endsSeen = 0;
    double startedAt = 0.0; ///< game seconds
    double seconds = 0.0;
    int hostagesLost = 0;
};

/// What the frame loop keeps from its first frame to the report. Made just before the first
/// frame, so that the wall clock and the Ctrl+C handler cover the frames and not the set-up.
struct FrameLoop {
    explicit FrameLoop(const HeadlessRunSettings& settings)
        : progress(settings.progressBar ? stderr : nullptr, settings.levels),
          errorLog(settings.session.dataDirectory) {}

    ProgressBar progress;
    FrameTimes frameTimes;
    ErrorLogWatch errorLog;
    LevelWatch levels;
    InterruptGuard interruptGuard;
    std::chrono::steady_clock::time_point wallStart = std::chrono::steady_clock::now();
    std::uint64_t frames = 0;
    int levelEndsSeen = 0;     ///< to notice the next level end
    double lastLevelEnd = 0.0; ///< real seconds; a bot long without one is stuck
};

/// A failure after the first one keeps the first one's status.
void MarkFailed(HeadlessRunOutcome& outcome) {
    if (outcome.exitStatus == 0) outcome.exitStatus = RunFailedStatus;
}

/// One headless run: its session and who plays it — a replayed recording, or the bot tapping
/// with a scripted finger — with the recorder listening when asked.
class HeadlessRun {
public:
    HeadlessRun(const HeadlessRunSettings& settings, std::ostream& out, std::ostream& err)
        : settings(settings), limits{settings.levels, settings.maxFrames}, out(out), err(err) {}

    /// Opens the session and the record file and puts the pointer in place; false (told on
    /// `err`) when the session or the record file cannot be opened.
    [[nodiscard]] bool SetUp();
    /// Plays frames until a stop condition holds, then reports the run.
    [[nodiscard]] HeadlessRunOutcome PlayAndReport();

private:
    // --- set-up ---
    [[nodiscard]] bool OpenSession();
    [[nodiscard]] bool OpenRecorder();
    [[nodiscard]] RunStart RecordedStart();
    void AttachPointer();
    [[nodiscard]] std::unique_ptr<engine::PointerSource> ReplaySource();
    [[nodiscard]] std::unique_ptr<engine::PointerSource> FingerSource();

    // --- the frames ---
    [[nodiscard]] std::optional<StopReason> StopCondition(FrameLoop& loop);
    [[nodiscard]] bool Stalled(const FrameLoop& loop);
    void PlayFrame(FrameLoop& loop);

    // --- the end ---
    [[nodiscard]] HeadlessRunOutcome BaseSceneFailure(const std::string& failed);
    [[nodiscard]] HeadlessRunOutcome LevelSceneFailure(const std::string& failed);
    [[nodiscard]] HeadlessRunOutcome Report(FrameLoop& loop, StopReason reason);
    [[nodiscard]] RunSummary Summarise(const FrameLoop& loop);
    [[nodiscard]] int StopStatus(StopReason reason, std::uint64_t frames) const;
    void TellFailedSaves(HeadlessRunOutcome& outcome);
    void FinishRecording(HeadlessRunOutcome& outcome);
    void CompareReplay(HeadlessRunOutcome& outcome);
    void TellReplayDifference(const RunEnd& recorded, const RunSummary& replayed);
    void WriteSummaryFile(HeadlessRunOutcome& outcome);

    [[nodiscard]] engine::Engine& GetEngine() { return session->GetEngine(); }

    const HeadlessRunSettings& settings;
    const RunLimits limits;
    std::ostream& out;
    std::ostream& err;
    // Before the session: the engine's pointer source writes into it until the engine goes.
    std::unique_ptr<RunRecorder> recorder;
    std::unique_ptr<GameSession> session;
    engine::ScriptedPointerSource* finger = nullptr; ///< owned by the engine's pointer input
    std::uint64_t replayFrames = 0;                  ///< a replay stops after this many frames
    std::optional<AutoplayBot> bot;
};

// --- set-up ---

bool HeadlessRun::SetUp() {
    if (!OpenSession() || !OpenRecorder()) return false;
    AttachPointer();
    return true;
}

bool HeadlessRun::OpenSession() {
    GameSession::OpenResult opened = GameSession::Open(settings.session);
    if (!opened.session) {
        err << opened.error << "\n";
        return false;
    }
    session = std::move(opened.session);
    return true;
}

bool HeadlessRun::OpenRecorder() {
    if (!settings.record) return true;
    recorder = std::make_unique<RunRecorder>(*settings.record, RecordedStart());
    if (recorder->Error().empty()) return true;
    err << recorder->Error() << "\n";
    return false;
}

/// Everything the run depends on besides the content and the code.
RunStart HeadlessRun::RecordedStart() {
    RunStart start;
    start.seed = settings.session.seed;
    start.frameSeconds = settings.frameSeconds;
    start.offline = settings.session.offline;
    start.contentHash = HashFolder(settings.session.contentFolder);
    start.adNetwork = session->AdSettings().localNetwork;
    start.store = session->StartingStore();
    return start;
}

// The pointer: a recording's inputs, or the scripted finger the bot taps with; recorded on its
// way in when asked.
void HeadlessRun::AttachPointer() {
    std::unique_ptr<engine::PointerSource> source =
        settings.replay ? ReplaySource() : FingerSource();
    if (recorder) source = std::make_unique<RecordingPointerSource>(std::move(source), *recorder);
    GetEngine().Module<engine::PointerInput>().SetSource(std::move(source));
    if (settings.bot && finger) bot.emplace(GetEngine(), *finger, *settings.bot);
}

std::unique_ptr<engine::PointerSource> HeadlessRun::ReplaySource() {
    auto replay = std::make_unique<ReplayPointerSource>(settings.replay->inputs);
    // A recording cut short has no end line: its replay stops after the last input.
    replayFrames = settings.replay->end ? settings.replay->end->frames : replay->LastInputFrame();
    return replay;
}

std::unique_ptr<engine::PointerSource> HeadlessRun::FingerSource() {
    auto scripted = std::make_unique<engine::ScriptedPointerSource>();
    finger = scripted.get();
    return scripted;
}

// --- the frames ---

HeadlessRunOutcome HeadlessRun::PlayAndReport() {
    FrameLoop loop(settings);
    while (true) {
        if (const std::optional<StopReason> reason = StopCondition(loop)) {
            loop.progress.Finish();
            return Report(loop, *reason);
        }
        // Checked after the stop conditions: a run that was to stop anyway reports as usual.
        if (const std::string failed = session->BaseSceneError(); !failed.empty()) {
            loop.progress.Finish();
            return BaseSceneFailure(failed);
        }
        if (const std::string failed = session->LevelSceneError(); !failed.empty()) {
            loop.progress.Finish();
            return LevelSceneFailure(failed);
        }
        PlayFrame(loop);
    }
}

/// Why the run stops before the next frame, if it does; the first reason in this order wins.
std::optional<StopReason> HeadlessRun::StopCondition(FrameLoop& loop) {
    const RunTally& tally = session->Tally();
    if (tally.LevelEnds() != loop.levelEndsSeen) {
        loop.levelEndsSeen = tally.LevelEnds();
        loop.lastLevelEnd = GetEngine().GetTime().RealTime();
    }
    // A replay ends where its recording did, whatever --levels says.
    if (settings.replay) {
        if (loop.frames >= replayFrames) return StopReason::ReplayEnd;
    } else if (limits.LevelsPlayed(tally)) {
        return StopReason::Levels;
    }
    if (GetEngine().GetApplication().IsQuitRequested()) return StopReason::Quit;
    if (loop.interruptGuard.Requested()) return StopReason::Interrupted;
    if (limits.FramesPlayed(loop.frames)) return StopReason::FrameLimit;
    if (Stalled(loop)) return StopReason::Stalled;
    return std::nullopt;
}

/// The bot has gone the stall time without a level end (a screen it cannot get past).
bool HeadlessRun::Stalled(const FrameLoop& loop) {
    return bot && GetEngine().GetTime().RealTime() - loop.lastLevelEnd > settings.stallSeconds;
}

void HeadlessRun::PlayFrame(FrameLoop& loop) {
    if (bot) bot->BeforeFrame();
    const auto before = std::chrono::steady_clock::now();
    GetEngine().Frame(settings.frameSeconds);
    const auto after = std::chrono::steady_clock::now();
    loop.frameTimes.Add(std::chrono::duration<double, std::milli>(after - before).count());
    ++loop.frames;
    loop.levels.AfterFrame(session->Tally(), GetEngine());
    loop.errorLog.Drain(GetEngine().GetLog());
    loop.progress.Update(session->Tally().LevelEnds(), loop.frames);
}

// --- the end ---

/// Without its base scene the game cannot run: no summary, nothing to compare.
HeadlessRunOutcome HeadlessRun::BaseSceneFailure(const std::string& failed) {
    err << failed << "the base scene of " << settings.session.contentFolder.string()
        << " did not load\n";
    HeadlessRunOutcome outcome;
    outcome.exitStatus = BadInputStatus;
    return outcome;
}

/// The game waits for a level that will never load: the run stops at once, as bad content.
HeadlessRunOutcome HeadlessRun::LevelSceneFailure(const std::string& failed) {
    err << failed << "a level scene of " << settings.session.contentFolder.string()
        << " did not load; the run stops\n";
    HeadlessRunOutcome outcome;
    outcome.exitStatus = BadInputStatus;
    return outcome;
}

/// Each step after the summary may fail on its own; every failure is told, the first sets the
/// exit status.
HeadlessRunOutcome HeadlessRun::Report(FrameLoop& loop, StopReason reason) {
    GetEngine().Module<engine::Storage>().Store().Drain(); // every save made and its outcome told
    loop.errorLog.Drain(GetEngine().GetLog());
    loop.errorLog.Report(err);
    HeadlessRunOutcome outcome;
    outcome.summary = Summarise(loop);
    PrintSummary(out, outcome.summary);
    if (bot) {
        outcome.bot = bot->Counts();
        out << "bot: " << outcome.bot.throws << " throws, " << outcome.bot.misses
            << " misses on purpose, " << outcome.bot.presses << " controls pressed\n";
    }
    outcome.exitStatus = StopStatus(reason, loop.frames);
    TellFailedSaves(outcome);
    FinishRecording(outcome);
    CompareReplay(outcome);
    WriteSummaryFile(outcome);
    return outcome;
}

RunSummary HeadlessRun::Summarise(const FrameLoop& loop) {
    RunSummary summary;
    summary.tally = session->Tally();
    summary.money = session->Money();
    summary.frames = loop.frames;
    summary.frameMsP50 = loop.frameTimes.Percentile(0.50);
    summary.frameMsP99 = loop.frameTimes.Percentile(0.99);
    summary.frameMsMax = loop.frameTimes.Max();
    summary.stateHash = StateHash(GetEngine());
    summary.gameSeconds = GetEngine().GetTime().GameTime();
    summary.levelSeconds = loop.levels.Seconds();
    summary.hostagesLost = loop.levels.HostagesLost();
    summary.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - loop.wallStart).count();
    return summary;
}

/// The exit status the stop itself gives, told on `err` when it is not a success.
int HeadlessRun::StopStatus(StopReason reason, std::uint64_t frames) const {
    switch (reason) {
    case StopReason::Interrupted:
        err << "interrupted after " << frames << " frames\n";
        return InterruptedStatus;
    case StopReason::Stalled:
        err << "the bot made no progress for " << settings.stallSeconds
            << " s of game-clock real time (" << (bot ? bot->Describe() : std::string("no bot"))
            << "); the run stopped\n";
        return RunFailedStatus;
    case StopReason::Levels:
    case StopReason::Quit:
    case StopReason::FrameLimit:
    case StopReason::ReplayEnd:
        break;
    }
    return 0;
}

/// Progress that did not reach the store fails the run, even when a later save caught up.
void HeadlessRun::TellFailedSaves(HeadlessRunOutcome& outcome) {
    const game::SaveManager* save = game::SaveManager::instance;
    if (!save || save->FailedSaves() == 0) return;
    err << save->FailedSaves() << (save->FailedSaves() == 1 ? " save" : " saves")
        << " failed in this run"
        << (save->SaveBehind() ? "; the last progress is not stored"
                               : "; a later save stored the progress")
        << " (see the error log)\n";
    MarkFailed(outcome);
}

void HeadlessRun::FinishRecording(HeadlessRunOutcome& outcome) {
    if (!recorder) return;
    const RunSummary& summary = outcome.summary;
    const RunEnd end{summary.frames, HexDigits(summary.stateHash), summary.tally.levelsWon,
                     summary.tally.levelsLost};
    if (!recorder->Finish(end)) {
        err << recorder->Error() << "\n";
        MarkFailed(outcome);
    }
}

/// A replay of a whole recording must end in the recorded state after the recorded frames.
void HeadlessRun::CompareReplay(HeadlessRunOutcome& outcome) {
    if (!settings.replay) return;
    const std::optional<RunEnd>& recorded = settings.replay->end;
    if (!recorded) {
        out << "replay: the recording has no end line (cut short); nothing to compare the "
               "final state with\n";
    } else if (recorded->stateHash == HexDigits(outcome.summary.stateHash) &&
               recorded->frames == outcome.summary.frames) {
        outcome.replayMatched = true;
        out << "replay: the final state matches the recording (" << recorded->stateHash << ")\n";
    } else {
        TellReplayDifference(*recorded, outcome.summary);
        MarkFailed(outcome);
    }
}

void HeadlessRun::TellReplayDifference(const RunEnd& recorded, const RunSummary& replayed) {
    err << "replay: the final state differs from the recording: recorded " << recorded.stateHash
        << " after " << recorded.frames << " frames, replayed " << HexDigits(replayed.stateHash)
        << " after " << replayed.frames << " frames\n";
    // The likeliest cause, worth saying: the content is not what was recorded with.
    if (HashFolder(settings.session.contentFolder) != settings.replay->start.contentHash)
        err << "replay: the content folder has changed since the recording\n";
}

void HeadlessRun::WriteSummaryFile(HeadlessRunOutcome& outcome) {
    if (!settings.summaryJson) return;
    if (const std::string failed = WriteSummaryJson(*settings.summaryJson, outcome.summary);
        !failed.empty()) {
        err << failed << "\n";
        MarkFailed(outcome);
    }
}

} // namespace

HeadlessRunOutcome RunHeadless(const HeadlessRunSettings& settings, std::ostream& out,
                               std::ostream& err) {
    HeadlessRun run(settings, out, err);
    if (!run.SetUp()) {
        HeadlessRunOutcome failed;
        failed.exitStatus = BadInputStatus;
        return failed;
    }
    return run.PlayAndReport();
}

} // namespace app
