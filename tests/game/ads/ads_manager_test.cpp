// Interstitial pacing and the completions of advert requests, through the adapter and the
// scripted SDK.
#include "game/ads/ads_manager.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using sdk::AdCallKind;
using sdk::AdFormat;

// Checks when an interstitial may be shown, and what happens to the caller's reward, the pacing
// interval and the analytics reports as an advert runs its course. The tests call the manager as
// the game's screens would, then play the SDK's side by firing its callbacks by hand. Results are
// read from two records, the calls that reached the scripted SDK and the events sent to the
// reporter. Start() has to run before the other helpers, since it creates the manager and empties
// both records. Game time passes just when a test runs frames.
constexpr const char* InterstitialWatched =
    R"(video_ads_watch{ad_type="interstitial", placement="", result="watched", connection=true, level_random="False"})";

class AdsManagerTest : public ::testing::Test {
public: // the table cases below drive the fixture too
    /// The manager and its adapter on one object, through the first frame, with both formats
    /// loaded and the records emptied.
    void Start(float frameSeconds = Dt) {
        SceneObject& object = game.engine.CreateObject("Adverts");
        home = &object.AddBehaviour<HomeScreen>();
        manager = &object.AddBehaviour<AdsManager>();
        game.engine.Frame(frameSeconds);
        // Initialisation is reported before the loads, and the records are cleared last, so later
        // counts contain nothing from this setup.
        game.Ads().FireInitialised();
        game.Ads().FireLoaded(AdFormat::Interstitial);
        game.Ads().FireLoaded(AdFormat::Rewarded);
        game.Ads().ClearCalls();
        game.Reporter().Clear();
    }
    /// What the finish and failed screens ask for; true when an interstitial was shown.
    bool RequestInterstitial() {
        // The number of show calls before and after tells whether this request reached the SDK.
        // Adverts shown earlier in the test do not disturb the answer.
        const int before = game.Ads().CountOf(AdCallKind::Show, AdFormat::Interstitial);
        manager->TryShowInterstitial("", -1, "", -1, "", false, "");
        return game.Ads().CountOf(AdCallKind::Show, AdFormat::Interstitial) > before;
    }
    void RunUntilAllowed() {
        // Stops on the first frame at which the interval is over, so time a test adds afterwards
        // counts from there. It needs Start() first, as the manager is null until then.
        while (!manager->CanShowInterstitial())
            game.engine.Frame(Dt);
    }

    using SceneObject = engine::SceneObject;
    TestEngine game;
    HomeScreen* home = nullptr;
    AdsManager* manager = nullptr;
};

TEST_F(AdsManagerTest, FirstInterstitialWaitsForMoreThanThirtySecondsOfGameTime) {
    // Quarter-second frames add up exactly, so the interval can end on exactly 30.0 s.
    constexpr float Frame = 0.25f;
    Start(Frame);
    const double startedAt = game.GameTime();
    // 120 frames of 0.25 s reach 30.0 exactly. The last pass enters at 29.75, steps to 30.0 and
    // must still be refused, so the wait is strictly more than thirty seconds. The next frame, at
    // 30.25, is the first to be allowed.
    while (game.GameTime() - startedAt < 30.0) {
        game.engine.Frame(Frame);
        ASSERT_FALSE(RequestInterstitial()) << "at " << game.GameTime() - startedAt << " s";
    }
    EXPECT_EQ(game.GameTime() - startedAt, 30.0);
    EXPECT_TRUE(game.Reporter().Events().empty()) << "dropped requests report nothing";

    game.engine.Frame(Frame);
    EXPECT_TRUE(RequestInterstitial());
    EXPECT_EQ(
        Texts(game.Reporter()),
        std::vector<std::string>{
            R"(video_ads_available{ad_type="interstitial", placement="", result="success", connection=true, level_random="False"})"});
    EXPECT_TRUE(manager->CanShowInterstitial()) << "unchanged until the advert is dismissed";
}

TEST_F(AdsManagerTest, GameTimeFrozenAtTimeScaleZeroDoesNotCount) {
    Start();
    game.engine.RunFor(20.0);
    game.engine.GetTime().SetTimeScale(0.0f);
    // A minute of frames at scale zero would be ample if real time counted. The interval stands at
    // 20 s instead, so 9.5 more make 29.5, still too early, and another 1.0 makes 30.5.
    game.engine.RunFor(60.0);
    EXPECT_FALSE(manager->CanShowInterstitial());
    game.engine.GetTime().SetTimeScale(1.0f);
    game.engine.RunFor(9.5);
    EXPECT_FALSE(manager->CanShowInterstitial());
    game.engine.RunFor(1.0);
    EXPECT_TRUE(manager->CanShowInterstitial());
}

TEST_F(AdsManagerTest, ACompletedViewOfEitherFormatRestartsTheInterval) {
    struct Case {
        const char* story;
        // A plain function pointer, so the table's lambdas cannot capture and get the fixture as
        // an argument. An ASSERT inside one leaves just that lambda, and the checks after the call
        // still run.
        void (*view)(AdsManagerTest&);
        const char* report;
    };
    const Case cases[] = {
        {"an interstitial dismissed",
         [](AdsManagerTest& t) {
             ASSERT_TRUE(t.RequestInterstitial());
             t.game.Ads().FireHidden(AdFormat::Interstitial);
         },
         InterstitialWatched},
        {"a reward granted",
         [](AdsManagerTest& t) {
             t.manager->TryShowRewardedVideo({}, "", -1, "", -1, "", false, "");
             t.game.Ads().FireRewardReceived(AdFormat::Rewarded);
             t.game.Ads().FireHidden(AdFormat::Rewarded);
         },
         R"(video_ads_watch{ad_type="rewarded", placement="", result="watched", connection=true, level_random="False"})"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        RunUntilAllowed();
        // Goes well past the end of the old interval, so the refusal after the view can come only
        // from a restart.
        game.engine.RunFor(5.0);
        game.Reporter().Clear();
        c.view(*this);
        EXPECT_FALSE(manager->CanShowInterstitial());
        ASSERT_FALSE(game.Reporter().Events().empty());
        EXPECT_EQ(Text(game.Reporter().Events().back()), c.report);

        // With an advert loaded again, the refusal at 29.9 s is due to the interval and not to an
        // empty slot. Adding 0.2 gives 30.1 s, past the limit.
        game.Ads().FireLoaded(AdFormat::Interstitial);
        game.engine.RunFor(29.9);
        EXPECT_FALSE(RequestInterstitial());
        game.engine.RunFor(0.2);
        EXPECT_TRUE(manager->CanShowInterstitial());
    }
}

TEST_F(AdsManagerTest, AnAllowedRequestWithNothingLoadedLeavesTheNextScreenToTryAgain) {
    Start();
    RunUntilAllowed();
    // The interval is over but no advert is ready. The request is reported as failed and must not
    // restart the interval, or the next screen would have to wait another thirty seconds.
    game.Ads().SetReady(AdFormat::Interstitial, false);
    EXPECT_FALSE(RequestInterstitial());
    EXPECT_EQ(
        Texts(game.Reporter()),
        std::vector<std::string>{
            R"(video_ads_available{ad_type="interstitial", placement="", result="failed", connection=true, level_random="False"})"});
    EXPECT_TRUE(manager->CanShowInterstitial());

    game.Ads().FireLoaded(AdFormat::Interstitial);
    EXPECT_TRUE(RequestInterstitial());
    game.Ads().FireHidden(AdFormat::Interstitial);
    EXPECT_EQ(Text(game.Reporter().Events().back()), InterstitialWatched);
}

TEST_F(AdsManagerTest, AGrantedRewardRunsTheCallersRewardThenRestartsThenReports) {
    Start();
    for (const char* placement : {"bonus", ""}) { // the roulette and the second chance
        SCOPED_TRACE(placement);
        // The first pass restarts the interval and uses up the rewarded advert, so both are made
        // ready again for the second.
        RunUntilAllowed();
        game.Ads().FireLoaded(AdFormat::Rewarded);
        game.Reporter().Clear();

        // Holds the state as it was inside the reward callback. By the time the test can look, the
        // interval has restarted, the flag is cleared and the last report is out.
        struct Seen {
            bool intervalStillOver = false;
            bool stillShowing = false;
            std::size_t reportsSoFar = 0;
        };
        int rewards = 0;
        Seen seen;
        manager->TryShowRewardedVideo(
            [&] {
                ++rewards;
                seen = {manager->CanShowInterstitial(), manager->isShowing,
                        game.Reporter().Events().size()};
            },
            placement, -1, "", -1, "", false, "");
        // Set by the request itself, before the SDK has reported the advert as displayed.
        EXPECT_TRUE(manager->isShowing);
        game.Ads().FireDisplayed(AdFormat::Rewarded);
        game.Ads().FireRewardReceived(AdFormat::Rewarded);
        game.Ads().FireHidden(AdFormat::Rewarded);

        EXPECT_EQ(rewards, 1);
        EXPECT_TRUE(seen.intervalStillOver) << "the reward runs before the interval restarts";
        EXPECT_TRUE(seen.stillShowing);
        EXPECT_EQ(seen.reportsSoFar, 2u)
            << "available and started only: the view's report comes after";
        EXPECT_FALSE(manager->CanShowInterstitial());
        EXPECT_FALSE(manager->isShowing);
        // Available, started and watched. The callback saw two of them, so the third was sent
        // after the reward.
        ASSERT_EQ(game.Reporter().Events().size(), 3u);
        EXPECT_EQ(Text(game.Reporter().Events().back()),
                  std::string(R"(video_ads_watch{ad_type="rewarded", placement=")") + placement +
                      R"(", result="watched", connection=true, level_random="False"})");
    }
}

TEST_F(AdsManagerTest, ARewardedAdvertClosedEarlyGrantsNothingAndKeepsTheInterval) {
    Start();
    RunUntilAllowed();
    int rewards = 0;
    manager->TryShowRewardedVideo([&] { ++rewards; }, "", -1, "", -1, "", false, "");
    game.Ads().FireDisplayed(AdFormat::Rewarded);
    // Hidden comes without a reward before it, which is how closing the advert early looks to the
    // manager.
    game.Ads().FireHidden(AdFormat::Rewarded);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(manager->CanShowInterstitial());
    EXPECT_TRUE(manager->isShowing) << "left set until a reward is granted";
    EXPECT_EQ(game.Reporter().Events().size(), 2u) << "no view report";
    // Start() emptied the call record, so the single load counted here is the one that followed
    // the closing. Its answer has not been fired, so there is no rewarded advert to show yet.
    EXPECT_EQ(game.Ads().CountOf(AdCallKind::Load, AdFormat::Rewarded), 1) << "reloaded";
    EXPECT_FALSE(manager->CanShowRewarded());
}

TEST_F(AdsManagerTest, CurrentIsSetWhileTheManagerLives) {
    EXPECT_EQ(AdsManager::Current(), nullptr);
    Start();
    EXPECT_EQ(AdsManager::Current(), manager);
    EXPECT_TRUE(manager->Object().GetScene().IsPersistent());
    EXPECT_TRUE(manager->CanShowRewarded()) << "found its adapter on the same object";
    manager->Object().Destroy();
    // The check comes after a frame has run, not directly after Destroy(). The manager pointer
    // must not be used from here on.
    game.engine.Frame(Dt);
    EXPECT_EQ(AdsManager::Current(), nullptr);
}

} // namespace
} // namespace game::testing
