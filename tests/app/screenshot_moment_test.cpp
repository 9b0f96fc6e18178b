// When a screenshot run takes its frame: frozen seconds count toward `--at`, a frame can be
// drawn early, and a run whose clock crawls is still taken a minute late instead of never.
#include "app/screenshot_moment.h"
#include "engine/core/engine.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace app {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

constexpr float Dt = 0.1f;

/// Runs `frames` frames of Dt at `scale`, tracking each as the windowed run does.
void RunFrames(engine::Engine& engine, ScreenshotMoment& moment, int frames, float scale) {
    engine.GetTime().SetTimeScale(scale);
    for (int i = 0; i < frames; ++i) {
        engine.Frame(Dt);
        moment.Track(engine.GetTime());
    }
}

TEST(ScreenshotMoment, FrozenSecondsCountTowardTheMoment) {
    engine::Engine engine{QuietEngineConfig()};
    ScreenshotMoment moment(3.0);
    RunFrames(engine, moment, 10, 1.0f); // about a second of game time
    const double gameSeconds = engine.GetTime().GameTime();
    EXPECT_FALSE(moment.Due(engine.GetTime()));
    RunFrames(engine, moment, 25, 0.0f); // 2.5 s frozen: the game's clock stands still
    EXPECT_EQ(engine.GetTime().GameTime(), gameSeconds);
    EXPECT_NEAR(moment.Now(engine.GetTime()), gameSeconds + 2.5, 1e-5);
    EXPECT_TRUE(moment.Due(engine.GetTime()));
}

TEST(ScreenshotMoment, IsDueEarlyByTheSecondsAskedFor) {
    engine::Engine engine{QuietEngineConfig()};
    ScreenshotMoment moment(2.0);
    RunFrames(engine, moment, 15, 1.0f);
    const double left = 2.0 - moment.Now(engine.GetTime());
    ASSERT_GT(left, 0.2);
    EXPECT_FALSE(moment.Due(engine.GetTime(), left - 0.1));
    EXPECT_TRUE(moment.Due(engine.GetTime(), left + 0.1));
}

TEST(ScreenshotMoment, ARunWhoseClockCrawlsIsTakenAMinutePastTheMoment) {
    engine::Engine engine{QuietEngineConfig()};
    ScreenshotMoment moment(5.0);
    RunFrames(engine, moment, 700, 0.01f); // 70 real seconds, well under a game second
    ASSERT_LT(moment.Now(engine.GetTime()), 1.0);
    EXPECT_TRUE(moment.Due(engine.GetTime()));
    ScreenshotMoment later(20.0); // its minute has not gone by yet
    EXPECT_FALSE(later.Due(engine.GetTime()));
}

} // namespace
} // namespace app
