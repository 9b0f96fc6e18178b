// The looks of play (hit-stops, slow motion, flashes, shakes, wind-ups, trails, floating money)
// change nothing of the game: a seeded headless run ends in the same state and reports the same
// analytics events with them as without them.
#include "app/app_paths.h"
#include "app/headless_run.h"
#include "app_test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

using testing::ReadFile;
using testing::TemporaryDirectory;

struct SeededRun {
    const char* name;
    double accuracy; ///< below 1 the bot misses, so enemies reach the player and wind up
    int levels;
};

struct Played {
    HeadlessRunOutcome outcome;
    std::string events; ///< events.jsonl as written
    std::string err;
};

Played Play(const SeededRun& run, bool effects) {
    const TemporaryDirectory data;
    HeadlessRunSettings settings;
    settings.session.contentFolder = TAPSTRIKE_CONTENT_DIR;
    settings.session.adSettingsFile = AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
    settings.session.dataDirectory = data.path;
    settings.session.seed = 7;
    settings.session.presentationEffects = effects;
    settings.progressBar = false;
    settings.levels = run.levels;
    settings.maxFrames = 30000; // a run that cannot finish still ends, and still compares
    settings.bot = BotSettings{};
    settings.bot->accuracy = run.accuracy;
    settings.bot->rescue = false;
    settings.bot->seed = 7;
    std::ostringstream out, err;
    Played played{RunHeadless(settings, out, err), {}, err.str()};
    played.events = ReadFile(data.path / "events.jsonl");
    return played;
}

TEST(PresentationRun, EffectsLeaveTheSeededRunsStateAndEventsAsTheyWere) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    const SeededRun runs[] = {
        {"every throw aimed: kills, wave ends, trails", 1.0, 3},
        {"half the throws wide: wind-ups, blows on the player", 0.5, 2},
    };
    for (const SeededRun& run : runs) {
        SCOPED_TRACE(run.name);
        const Played shown = Play(run, true);
        const Played hidden = Play(run, false);
        ASSERT_NE(shown.outcome.exitStatus, 2) << shown.err;
        // The effects were at work in the one run and not in the other ...
        EXPECT_GT(shown.outcome.effectsShown, 100);
        EXPECT_EQ(hidden.outcome.effectsShown, 0);
        EXPECT_GT(shown.outcome.summary.tally.kills, 0);
        // ... and the game did not notice: same frames, same end, same reports.
        EXPECT_EQ(shown.outcome.summary.frames, hidden.outcome.summary.frames);
        EXPECT_EQ(shown.outcome.summary.gameSeconds, hidden.outcome.summary.gameSeconds);
        EXPECT_EQ(shown.outcome.summary.stateHash, hidden.outcome.summary.stateHash);
        EXPECT_EQ(shown.outcome.nextGameRandom, hidden.outcome.nextGameRandom)
            << "an effect drew from the game's random source";
        EXPECT_EQ(shown.outcome.summary.tally.kills, hidden.outcome.summary.tally.kills);
        EXPECT_FALSE(shown.events.empty());
        EXPECT_EQ(shown.events, hidden.events);
    }
}

} // namespace
} // namespace app
