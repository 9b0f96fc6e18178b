// Social SDK start-up: activation once initialised, and game time frozen while it covers the game.
#include "game/analytics/social_sdk_starter.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

TEST(SocialSdkStarter, ReportsActivationOnceTheSdkIsInitialised) {
    {
        TestEngine game;
        // Has to be set before the behaviour is added: no frame runs in this test, so the starter
        // looks at the SDK while it is being added.
        game.Social().SetInitialised(true);
        auto& starter = game.engine.CreateObject("Social").AddBehaviour<SocialSdkStarter>();
        EXPECT_EQ(game.Social().InitialiseCount(), 0) << "already initialised: not started again";
        EXPECT_EQ(game.Social().ActivationCount(), 1);
        EXPECT_TRUE(starter.Object().GetScene().IsPersistent());
    }
    // The block above has ended the first engine, so these counts start from zero on a fresh SDK.
    TestEngine game;
    game.engine.CreateObject("Social").AddBehaviour<SocialSdkStarter>();
    EXPECT_EQ(game.Social().InitialiseCount(), 1);
    EXPECT_EQ(game.Social().ActivationCount(), 0) << "not before initialisation completes";
    game.Social().FireInitialised();
    EXPECT_EQ(game.Social().ActivationCount(), 1);
}

TEST(SocialSdkStarter, CoveringTheGameFreezesTimeUntilItIsUncovered) {
    struct Case {
        const char* story;
        float scaleBefore;
    };
    // The second row shows that uncovering restores the earlier scale rather than simply setting
    // 1, which would wake a game that a window had frozen.
    const Case cases[] = {
        {"normal play resumes at 1", 1.0f},
        {"a window that froze the game stays frozen", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        TestEngine game;
        game.engine.CreateObject("Social").AddBehaviour<SocialSdkStarter>();
        game.engine.GetTime().SetTimeScale(c.scaleBefore);
        game.Social().FireGameVisibility(false);
        EXPECT_EQ(game.engine.GetTime().TimeScale(), 0.0f);
        const double frozenAt = game.GameTime();
        game.engine.RunFor(1.0);
        EXPECT_EQ(game.GameTime(), frozenAt);
        // The scale is already 0 at this second report. If it were saved again as the scale to go
        // back to, the first row would end at 0 instead of 1.
        game.Social().FireGameVisibility(false); // covered again while covered
        game.Social().FireGameVisibility(true);
        EXPECT_EQ(game.engine.GetTime().TimeScale(), c.scaleBefore);
    }
}

} // namespace
} // namespace game::testing
