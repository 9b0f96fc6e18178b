// Whole headless runs of the shipped game, in process: the level count stops the run exactly, a
// recorded run replays to the same final state, and the bot wins the first world.
#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/headless_run.h"
#include "app/options.h"
#include "app_test_support.h"
#include "engine/storage/sqlite_key_value_store.h"
#include "game/flow/game_core.h"
#include "tests/support/store_faults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace app {
namespace {

using testing::ReadFile;
using testing::TemporaryDirectory;

HeadlessRunSettings Settings(const std::optional<std::filesystem::path>& dataDirectory) {
    HeadlessRunSettings run;
    run.session.contentFolder = TAPSTRIKE_CONTENT_DIR;
    run.session.adSettingsFile = AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
    run.session.dataDirectory = dataDirectory;
    run.progressBar = false;
    run.bot = BotSettings{};
    return run;
}

struct Ran {
    HeadlessRunOutcome outcome;
    std::string out;
    std::string err;
};

Ran RunGame(const HeadlessRunSettings& settings) {
    std::ostringstream out;
    std::ostringstream err;
    Ran ran{RunHeadless(settings, out, err), {}, {}};
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

int CountLines(const std::string& text, const std::string& part) {
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
}

TEST(HeadlessRun, StopsExactlyAfterTheLevelEndsAskedFor) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory data;
    HeadlessRunSettings run = Settings(data.path);
    run.levels = 2;
    run.bot->accuracy = 0.6; // wins and losses both count as level ends
    const Ran ran = RunGame(run);
    ASSERT_EQ(ran.outcome.exitStatus, 0) << ran.err;
    EXPECT_EQ(ran.outcome.summary.tally.LevelEnds(), 2);
    // The game reported exactly two level ends, and no third level was started after them.
    const std::string events = ReadFile(data.path / "events.jsonl");
    EXPECT_EQ(CountLines(events, "\"level_finish\""), 2) << events;
    EXPECT_EQ(CountLines(events, "\"level_start\""), 2) << events;
}

TEST(HeadlessRun, SavesTheStoreRefusesFailTheRunAndAreCounted) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory data;
    {
        engine::StoreOpenResult made = engine::SqliteKeyValueStore::Open(data.path, {});
        ASSERT_TRUE(made.store) << made.error;
        tapstrike::testing_support::SecondConnection(made.store->FilePath()).RefuseWrites();
    }
    HeadlessRunSettings run = Settings(data.path);
    run.levels = 1;
    const Ran ran = RunGame(run);
    EXPECT_EQ(ran.outcome.exitStatus, RunFailedStatus);
    const std::string told = " saves failed in this run; the last progress is not stored";
    const std::size_t at = ran.err.find(told);
    ASSERT_NE(at, std::string::npos) << ran.err;
    const std::size_t lineStart = ran.err.rfind('\n', at);
    const int failed =
        std::stoi(ran.err.substr(lineStart == std::string::npos ? 0 : lineStart + 1));
    // The first launch's save, the preferences screen's three, the level start's count of levels
    // played and the won level's save.
    EXPECT_EQ(failed, 6) << ran.err;
    EXPECT_NE(ran.out.find("levels"), std::string::npos) << "the summary is still printed";
    const std::string errors = ReadFile(data.path / "errors.log");
    EXPECT_NE(errors.find("GameData: not saved"), std::string::npos) << errors;
}

TEST(HeadlessRun, ARecordedRunReplaysToTheSameStateHash) {
    TemporaryDirectory data;
    const auto record = data.path / "run.jsonl";
    HeadlessRunSettings run = Settings(data.path / "store");
    run.session.seed = 7;
    run.bot->accuracy = 0.7; // misses on purpose too: the bot's chance must replay as well
    if (testing::ShippedSceneCount() >= 2)
        run.levels = 2;
    else
        run.maxFrames = 600; // no level yet: the menus and the base scene still run
    run.record = record;
    const Ran recorded = RunGame(run);
    ASSERT_EQ(recorded.outcome.exitStatus, 0) << recorded.err;
    const std::string savedBefore = ReadFile(data.path / "store" / "store.sqlite3");

    const RecordingReadResult read = ReadRunRecording(record);
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.recording.end.has_value());
    EXPECT_EQ(read.recording.end->stateHash, HexDigits(recorded.outcome.summary.stateHash));
    if (run.levels) {
        EXPECT_FALSE(read.recording.inputs.empty()) << "the bot tapped nothing";
    }

    HeadlessRunSettings again = Settings(std::nullopt);
    again.bot.reset();
    again.session.seed = read.recording.start.seed;
    again.session.adNetwork = read.recording.start.adNetwork;
    again.session.storedValues = read.recording.start.store;
    again.frameSeconds = read.recording.start.frameSeconds;
    again.replay = read.recording;
    const Ran replayed = RunGame(again);
    EXPECT_EQ(replayed.outcome.exitStatus, 0) << replayed.err;
    EXPECT_TRUE(replayed.outcome.replayMatched) << replayed.err;
    EXPECT_EQ(replayed.outcome.summary.stateHash, recorded.outcome.summary.stateHash);
    EXPECT_EQ(replayed.outcome.summary.frames, recorded.outcome.summary.frames);
    EXPECT_EQ(replayed.outcome.summary.tally.levelsWon, recorded.outcome.summary.tally.levelsWon);
    // The replay ran in memory: the recorded run's store is as it was.
    EXPECT_EQ(ReadFile(data.path / "store" / "store.sqlite3"), savedBefore);

    // A recording whose end does not match what the inputs lead to is reported, not passed.
    again.replay->end->stateHash = "0000000000000000";
    const Ran diverged = RunGame(again);
    EXPECT_EQ(diverged.outcome.exitStatus, RunFailedStatus);
    EXPECT_FALSE(diverged.outcome.replayMatched);
    EXPECT_NE(diverged.err.find("differs from the recording"), std::string::npos) << diverged.err;
}

/// Levels in the first world of the shipped world table.
int FirstWorldLevels() {
    SessionSettings settings = Settings(std::nullopt).session;
    GameSession::OpenResult opened = GameSession::Open(settings);
    if (!opened.session) return 0;
    for (int frame = 0; frame < 10 && !game::GameCore::instance; ++frame)
        opened.session->GetEngine().Frame(1.0f / 60.0f);
    const game::GameCore* core = game::GameCore::instance;
    return core && !core->worlds.empty() ? static_cast<int>(core->worlds.front().levels.size()) : 0;
}

TEST(HeadlessRun, TheBotWinsTheFirstWorldWithoutARescue) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    const int levels = FirstWorldLevels();
    ASSERT_GT(levels, 0) << "the world table has no first world";
    HeadlessRunSettings run = Settings(std::nullopt);
    run.levels = levels;
    run.bot->accuracy = 1.0;
    run.bot->rescue = false; // a second chance would be a failure to aim: none may be needed
    const Ran ran = RunGame(run);
    ASSERT_EQ(ran.outcome.exitStatus, 0) << ran.err;
    EXPECT_EQ(ran.outcome.summary.tally.levelsWon, levels) << ran.out;
    EXPECT_EQ(ran.outcome.summary.tally.levelsLost, 0) << ran.out;
    EXPECT_EQ(ran.outcome.summary.tally.adsRewarded, 0) << ran.out;
    EXPECT_EQ(ran.outcome.bot.misses, 0);
    EXPECT_GT(ran.outcome.summary.tally.kills, 0);
    EXPECT_GT(ran.outcome.summary.money, 0);
}

} // namespace
} // namespace app
