// The advert adapter on the scripted SDK: start-up from the settings, load retries, requests,
// failure reports and completions that run once per view and only for their own format.
#include "game/ads/advert_settings.h"
#include "game/ads/home_screen.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game::testing {
namespace {

using sdk::AdCall;
using sdk::AdCallKind;
using sdk::AdFormat;

// Checks the adapter that stands between the game's advert requests and the advert SDK. A scripted
// mediation plays the SDK: Fire calls raise its events, and it records the calls the adapter
// makes, while the reporter and the log capture what is reported. Most tests first bring both
// formats to ready, then make requests, raise events and compare these records with exact lists.
// The adapter keeps one placement shared by both formats but tracks completions per format, and
// much of the testing is about that difference.
constexpr const char* InterstitialUnit = "1a2b3c4d5e6f7081"; // sdk/ads/default_ad_settings.json
// Both ids go into the expected Load and Show calls, so they have to equal the units in the
// development settings file.
constexpr const char* RewardedUnit = "9f8e7d6c5b4a3928";

class HomeScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = &game.engine.CreateObject("Adverts").AddBehaviour<HomeScreen>();
        game.engine.Frame(Dt); // start-up before the first frame
    }
    /// Initialised, both units loaded, the records emptied.
    void MakeBothReady() {
        // Initialisation has to come first, since it triggers the two loads that are then
        // answered. The records are emptied last, so those loads and their log lines do not count
        // in the tests.
        game.Ads().FireInitialised();
        game.Ads().FireLoaded(AdFormat::Interstitial);
        game.Ads().FireLoaded(AdFormat::Rewarded);
        game.Ads().ClearCalls();
        game.Reporter().Clear();
        game.Log().ClearCapture();
    }
    // Counts since the records were last cleared, as does the count of loads below.
    [[nodiscard]] int Shows(AdFormat format) {
        return game.Ads().CountOf(AdCallKind::Show, format);
    }
    [[nodiscard]] int Loads(AdFormat format) {
        return game.Ads().CountOf(AdCallKind::Load, format);
    }

    TestEngine game;
    HomeScreen* home = nullptr;
};

TEST_F(HomeScreenTest, StartsTheSdkWithTheSettingsFileAndLoadsBothFormatsOnceInitialised) {
    const sdk::AdSettingsResult file = sdk::LoadAdSettings(AdvertSettings::DevelopmentFilePath());
    ASSERT_EQ(file.error, "");
    // The exact list shows the order, key before initialisation, and that no load is requested
    // before the SDK reports itself ready.
    EXPECT_EQ(game.Ads().Calls(),
              (std::vector<AdCall>{{AdCallKind::SetSdkKey, {}, file.settings.sdkKey},
                                   {AdCallKind::Initialise, {}, ""}}));
    game.Ads().ClearCalls();
    game.Ads().FireInitialised();
    EXPECT_TRUE(game.Log().HasInfo("Advert SDK initialised"));
    EXPECT_EQ(game.Ads().Calls(),
              (std::vector<AdCall>{{AdCallKind::Load, AdFormat::Interstitial, InterstitialUnit},
                                   {AdCallKind::Load, AdFormat::Rewarded, RewardedUnit}}));
}

TEST(HomeScreenSettings, GivenSettingsAreUsedAndBadOnesKeepAdvertsOff) {
    const std::string otherKey(86, 'k');
    {
        TestEngine game;
        // Given before the adapter is created, because its start-up is what passes the key on to
        // the SDK. An empty string means the settings were accepted.
        EXPECT_EQ(game.engine.Module<AdvertSettings>().Use(
                      {otherKey, "00000000000000aa", "00000000000000bb", {}}),
                  "");
        game.engine.CreateObject("Adverts").AddBehaviour<HomeScreen>();
        game.engine.Frame(Dt);
        ASSERT_FALSE(game.Ads().Calls().empty());
        EXPECT_EQ(game.Ads().Calls().front(), (AdCall{AdCallKind::SetSdkKey, {}, otherKey}));
        game.Ads().FireInitialised();
        // The rewarded unit is loaded second, so it is the last call on record.
        EXPECT_EQ(game.Ads().Calls().back(),
                  (AdCall{AdCallKind::Load, AdFormat::Rewarded, "00000000000000bb"}));
    }
    TestEngine game;
    AdvertSettings& settings = game.engine.Module<AdvertSettings>();
    // The message gives the length of a bad key and not its text, whereas a bad unit id is quoted,
    // as the last check shows.
    EXPECT_EQ(settings.Use({"short", InterstitialUnit, RewardedUnit, {}}),
              "advert settings: sdkKey: expected 86 characters from the letters, the digits, '-' "
              "and '_', got 5 characters");
    const std::string missing = std::string(TAPSTRIKE_TEST_DATA_DIR) + "/no such ads.json";
    EXPECT_EQ(settings.Load(missing), missing + ": cannot read the advert settings file");
    EXPECT_EQ(settings.Current().error, "") << "refused settings leave the development file in use";

    TestEngine broken;
    (void)broken.engine.Module<AdvertSettings>().Load(missing); // refused: nothing given yet
    // The id breaks the rule twice, by its length and by its capital letters, while the key and
    // the other id are valid, so the message has to name this field.
    ASSERT_EQ(broken.engine.Module<AdvertSettings>().Use({otherKey, "BAD", RewardedUnit, {}}),
              "advert settings: interstitialAdUnitId: expected 16 lowercase hexadecimal digits, "
              "got \"BAD\"");
}

TEST_F(HomeScreenTest, RequestsBeforeAnAdvertIsReadyReportAndShowNothing) {
    int seen = 0;
    home->ShowInterstitial([&] { ++seen; }, "");
    home->ShowRewardedAd([&] { ++seen; }, "bonus");
    EXPECT_FALSE(home->CanShowRewarded());
    // The two formats word a refusal differently: the interstitial reports "failed", the rewarded
    // advert "not_available".
    EXPECT_EQ(
        Texts(game.Reporter()),
        (std::vector<std::string>{
            R"(video_ads_available{ad_type="interstitial", placement="", result="failed", connection=true, level_random="False"})",
            R"(video_ads_available{ad_type="rewarded", placement="bonus", result="not_available", connection=true, level_random="False"})"}));
    EXPECT_TRUE(game.Log().HasErrorContaining("cant show inter"));
    // Neither count can be negative, so a sum of zero means that neither format was shown.
    EXPECT_EQ(Shows(AdFormat::Interstitial) + Shows(AdFormat::Rewarded), 0);

    // Events of adverts the requests never showed do not run their callbacks.
    game.Ads().FireHidden(AdFormat::Interstitial);
    game.Ads().FireRewardReceived(AdFormat::Rewarded);
    // A refused request must not keep its callback, or the events of some later view would
    // complete it.
    EXPECT_EQ(seen, 0);
}

TEST_F(HomeScreenTest, ReadyRequestsReportThenShow) {
    MakeBothReady();
    EXPECT_TRUE(home->CanShowRewarded());
    // Empty callbacks are accepted; this test looks at the reports and calls alone.
    home->ShowInterstitial({}, "");
    home->ShowRewardedAd({}, "bonus");
    // A rewarded request reports twice, once as available and once as started; an interstitial
    // reports its availability alone.
    EXPECT_EQ(
        Texts(game.Reporter()),
        (std::vector<std::string>{
            R"(video_ads_available{ad_type="interstitial", placement="", result="success", connection=true, level_random="False"})",
            R"(video_ads_available{ad_type="rewarded", placement="bonus", result="success", connection=true, level_random="False"})",
            R"(video_ads_started{ad_type="rewarded", placement="bonus", result="success", connection=true, level_random="False"})"}));
    // There is no Load among the calls: showing an advert does not yet ask for the next one.
    EXPECT_EQ(game.Ads().Calls(),
              (std::vector<AdCall>{{AdCallKind::Show, AdFormat::Interstitial, InterstitialUnit},
                                   {AdCallKind::Show, AdFormat::Rewarded, RewardedUnit}}));
    EXPECT_FALSE(game.Log().HasErrorContaining("cant show inter"));
}

TEST_F(HomeScreenTest, FailedLoadsAreRetriedAfterGrowingDelaysOfRealTime) {
    game.Ads().FireInitialised();
    // Frozen too: the second-chance window waits for a rewarded advert while the game stands.
    for (const float timeScale : {1.0f, 0.0f}) {
        game.engine.GetTime().SetTimeScale(timeScale);
        for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
            SCOPED_TRACE(std::string(sdk::AdFormatName(format)) + " at time scale " +
                         std::to_string(timeScale));
            // A successful load sets the delay back to its start, so the previous round's 64 s do
            // not leak into this one.
            game.Ads().FireLoaded(format); // each round starts from a successful load
            game.Reporter().Clear();
            // Real seconds from a load failure to the reload it schedules.
            auto secondsToReload = [&] {
                game.Ads().FireLoadFailed(format, sdk::AdErrorCode::NoFill);
                // Read after the failure, so a reload made inside the failure event would already
                // be included and would not end the wait.
                const int before = Loads(format);
                const double failedAt = game.engine.GetTime().RealTime();
                // The limit lies above the longest delay of 64 s, so a reload that does not come
                // fails the comparison instead of looping forever.
                while (Loads(format) == before &&
                       game.engine.GetTime().RealTime() - failedAt < 100.0)
                    game.engine.Frame(Dt);
                return game.engine.GetTime().RealTime() - failedAt;
            };
            // The delay doubles with each failure in a row and stops at 64 s: the sixth failure
            // reaches it and the seventh and eighth stay there. A reload can happen only in a
            // frame, which is why the tolerance is a frame and a half.
            for (const double expected : {2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 64.0, 64.0})
                EXPECT_NEAR(secondsToReload(), expected, 1.5 * Dt);
            game.Ads().FireLoaded(format);
            EXPECT_NEAR(secondsToReload(), 2.0, 1.5 * Dt)
                << "a successful load starts the sequence again";

            // Only rewarded load failures are reported.
            const std::size_t reports = format == AdFormat::Rewarded ? 9 : 0;
            EXPECT_EQ(game.Reporter().Events().size(), reports);
            // The list is empty for interstitials, and reading its last element would then be
            // undefined.
            if (reports > 0) {
                EXPECT_EQ(
                    Text(game.Reporter().Events().back()),
                    R"(video_ads_started{ad_type="rewarded", placement="", result="failed_load", connection=true, level_random="False"})");
            }
        }
    }
}

TEST_F(HomeScreenTest, EverySdkEventWritesItsLogLine) {
    using Fire = std::function<void(sdk::ScriptedAdMediation&)>;
    struct Case {
        Fire fire;
        const char* line;
    };
    // The codes are arbitrary numbers that have to reach the log line unchanged. No request was
    // made, so the events also have to be handled without a waiting callback.
    const Case cases[] = {
        {[](auto& ads) { ads.FireLoaded(AdFormat::Interstitial); }, "Interstitial loaded"},
        {[](auto& ads) { ads.FireLoadFailed(AdFormat::Interstitial, 204); },
         "Interstitial failed to load with error code: 204"},
        {[](auto& ads) { ads.FireDisplayFailed(AdFormat::Interstitial, -4); },
         "Interstitial failed to display with error code: -4"},
        {[](auto& ads) { ads.FireHidden(AdFormat::Interstitial); }, "Interstitial dismissed"},
        {[](auto& ads) { ads.FireLoaded(AdFormat::Rewarded); }, "Rewarded ad loaded"},
        {[](auto& ads) { ads.FireLoadFailed(AdFormat::Rewarded, -1); },
         "Rewarded ad failed to load with error code: -1"},
        {[](auto& ads) { ads.FireDisplayFailed(AdFormat::Rewarded, -3); },
         "Rewarded ad failed to display with error code: -3"},
        {[](auto& ads) { ads.FireDisplayed(AdFormat::Rewarded); }, "Rewarded ad displayed"},
        {[](auto& ads) { ads.FireClicked(AdFormat::Rewarded); }, "Rewarded ad clicked"},
        {[](auto& ads) { ads.FireHidden(AdFormat::Rewarded); }, "Rewarded ad dismissed"},
        {[](auto& ads) { ads.FireRewardReceived(AdFormat::Rewarded); },
         "Rewarded ad received reward"},
    };
    // Fired before the loop, so the initialisation's own line is cleared with the first capture.
    game.Ads().FireInitialised();
    for (const Case& c : cases) {
        game.Log().ClearCapture();
        c.fire(game.Ads());
        // Compares the whole list, so a second info line for the same event would fail as well.
        EXPECT_EQ(game.Log().InfoLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(HomeScreenTest, LateFailuresReportThePlacementOfTheLastRequestOfEitherFormat) {
    MakeBothReady();
    int seen = 0;
    home->ShowInterstitial([&] { ++seen; }, "after-level");
    game.Reporter().Clear();
    game.Ads().ClearCalls();
    game.Ads().FireDisplayFailed(AdFormat::Interstitial, sdk::AdErrorCode::DisplayFailed);
    EXPECT_EQ(
        Texts(game.Reporter()),
        std::vector<std::string>{
            R"(video_ads_started{ad_type="interstitial", placement="after-level", result="failed_display", connection=true, level_random="False"})"});
    // A failure to display reloads immediately, unlike a failure to load, which waits for its
    // growing delay.
    EXPECT_EQ(game.Ads().Calls(),
              (std::vector<AdCall>{{AdCallKind::Load, AdFormat::Interstitial, InterstitialUnit}}))
        << "reloaded at once";
    game.Ads().FireHidden(AdFormat::Interstitial);
    // The failure dropped the callback, so the close that follows finds nothing to complete.
    EXPECT_EQ(seen, 0) << "an advert that failed to display completes nothing";

    // One placement serves both formats: a later request of the other format replaces it.
    struct Case {
        const char* story;
        // Plain function pointers cannot carry captures, so the adapter and the counter are passed
        // in as arguments.
        void (*request)(HomeScreen&, int&);
        void (*fail)(sdk::ScriptedAdMediation&);
        const char* report;
        AdFormat failing;
        int reloadsAtOnce; // a display failure reloads at once, a load failure later
    };
    const Case cases[] = {
        {"an interstitial failing after a rewarded request",
         [](HomeScreen& h, int& n) {
             h.ShowInterstitial([&n] { ++n; }, "after-level");
             // This later request replaces "after-level", so the interstitial's failure is
             // reported under "bonus".
             h.ShowRewardedAd([&n] { ++n; }, "bonus");
         },
         [](auto& ads) {
             ads.FireDisplayFailed(AdFormat::Interstitial, sdk::AdErrorCode::DisplayFailed);
         },
         R"(video_ads_started{ad_type="interstitial", placement="bonus", result="failed_display", connection=true, level_random="False"})",
         AdFormat::Interstitial, 1},
        {"a rewarded advert failing after an interstitial request",
         [](HomeScreen& h, int& n) {
             h.ShowRewardedAd([&n] { ++n; }, "bonus");
             h.ShowInterstitial([&n] { ++n; }, "after-level");
         },
         [](auto& ads) {
             ads.FireDisplayFailed(AdFormat::Rewarded, sdk::AdErrorCode::DisplayFailed);
         },
         R"(video_ads_started{ad_type="rewarded", placement="after-level", result="failed_display", connection=true, level_random="False"})",
         AdFormat::Rewarded, 1},
        {"a rewarded load failing after an interstitial request",
         [](HomeScreen& h, int& n) {
             h.ShowRewardedAd([&n] { ++n; }, "bonus");
             // An empty placement replaces the earlier one too: the report carries "" and not
             // "bonus".
             h.ShowInterstitial([&n] { ++n; }, "");
         },
         [](auto& ads) { ads.FireLoadFailed(AdFormat::Rewarded, sdk::AdErrorCode::NoFill); },
         R"(video_ads_started{ad_type="rewarded", placement="", result="failed_load", connection=true, level_random="False"})",
         AdFormat::Rewarded, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        // The case before used up or failed an advert, so both are made ready again for the two
        // requests.
        game.Ads().FireLoaded(AdFormat::Interstitial);
        game.Ads().FireLoaded(AdFormat::Rewarded);
        c.request(*home, seen);
        // The requests write reports of their own; clearing here leaves the failure's report alone
        // in the list.
        game.Reporter().Clear();
        // Taken just before the failure. No frame runs in this loop, so a delayed reload cannot
        // slip into the count, and the third case expects no change.
        const int loads = Loads(c.failing);
        c.fail(game.Ads());
        EXPECT_EQ(Texts(game.Reporter()), std::vector<std::string>{c.report});
        EXPECT_EQ(Loads(c.failing), loads + c.reloadsAtOnce);
    }
}

TEST_F(HomeScreenTest, AViewCompletesOnceAndOnlyForItsOwnFormat) {
    MakeBothReady();
    int interstitialSeen = 0;
    int rewards = 0;

    // A rewarded view, with an interstitial request (none ready) while it plays.
    home->ShowRewardedAd([&] { ++rewards; }, "");
    // Makes the interstitial request below fail while the rewarded view is still open; it must
    // neither replace nor complete that view.
    game.Ads().SetReady(AdFormat::Interstitial, false);
    home->ShowInterstitial([&] { ++interstitialSeen; }, "");
    game.Ads().FireDisplayed(AdFormat::Rewarded);
    game.Ads().FireRewardReceived(AdFormat::Rewarded);
    game.Ads().FireRewardReceived(AdFormat::Rewarded); // the SDK repeats itself
    game.Ads().FireHidden(AdFormat::Rewarded);
    // The first reward uses up the callback, so the repeated event finds none to run.
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(Loads(AdFormat::Rewarded), 1) << "reloaded after the view";

    // An interstitial view, with a rewarded request (none ready) while it plays.
    game.Ads().FireLoaded(AdFormat::Interstitial);
    home->ShowInterstitial([&] { ++interstitialSeen; }, "");
    // The rewarded unit was asked to reload but has not been answered with a load, so this request
    // is refused.
    home->ShowRewardedAd([&] { ++rewards; }, "bonus");
    game.Ads().FireHidden(AdFormat::Interstitial);
    game.Ads().FireHidden(AdFormat::Interstitial);
    EXPECT_EQ(interstitialSeen, 1);
    EXPECT_EQ(rewards, 1) << "an interstitial's close grants no reward";
    // Two close events were raised: the callback ran for the first, but both asked for a reload.
    EXPECT_EQ(Loads(AdFormat::Interstitial), 2);

    // A rewarded advert closed before its reward.
    game.Ads().FireLoaded(AdFormat::Rewarded);
    home->ShowRewardedAd([&] { ++rewards; }, "");
    game.Ads().FireHidden(AdFormat::Rewarded);
    // The order decides: a reward before the close counts, one after it is dropped, because the
    // close ended the view and its callback.
    game.Ads().FireRewardReceived(AdFormat::Rewarded); // too late: that view is over
    EXPECT_EQ(rewards, 1);
    // One reload for each of the two rewarded views; the refused request and the late reward add
    // none.
    EXPECT_EQ(Loads(AdFormat::Rewarded), 2);
}

TEST_F(HomeScreenTest, ARewardedRequestThatEndsWithoutItsRewardSaysSoOnce) {
    using Event = void (*)(sdk::ScriptedAdMediation&);
    struct Case {
        const char* story;
        bool ready;  // an advert is loaded when the request comes
        Event first; // what the SDK then does, twice over
        Event second;
        int missed; // how often the no-reward callback runs
        // Runs of the reward callback; in the rows below it and missed add up to one, so a request
        // has a single outcome.
        int rewards;
    };
    // The first row has no events because the refusal itself has to run the no-reward callback.
    // The next two end the view twice to show that the callback does not repeat, and in the last
    // the close follows a reward and must not count as missed.
    const Case cases[] = {
        {"nothing ready", false, [](auto&) {}, [](auto&) {}, 1, 0},
        {"closed early", true, [](auto& ads) { ads.FireHidden(AdFormat::Rewarded); },
         [](auto& ads) { ads.FireHidden(AdFormat::Rewarded); }, 1, 0},
        {"failed to display", true,
         [](auto& ads) {
             ads.FireDisplayFailed(AdFormat::Rewarded, sdk::AdErrorCode::DisplayFailed);
         },
         [](auto& ads) { ads.FireHidden(AdFormat::Rewarded); }, 1, 0},
        {"watched", true, [](auto& ads) { ads.FireRewardReceived(AdFormat::Rewarded); },
         [](auto& ads) { ads.FireHidden(AdFormat::Rewarded); }, 0, 1},
    };
    MakeBothReady();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        game.Ads().SetReady(AdFormat::Rewarded, c.ready);
        int missed = 0;
        int rewards = 0;
        // The last argument is the no-reward callback; the two optional ones before it are left
        // empty.
        home->ShowRewardedAd([&] { ++rewards; }, "", {}, {}, [&] { ++missed; });
        c.first(game.Ads());
        c.second(game.Ads());
        EXPECT_EQ(missed, c.missed);
        EXPECT_EQ(rewards, c.rewards);
    }
}

TEST_F(HomeScreenTest, AGoneAdapterNoLongerHearsTheSdk) {
    game.Ads().FireInitialised();
    home->Object().Destroy();
    game.engine.Frame(Dt);
    // Clears what was logged up to the removal, so a line found afterwards could come only from
    // the two events below.
    game.Log().ClearCapture();
    game.Ads().FireLoaded(AdFormat::Interstitial);
    game.Ads().FireRewardReceived(AdFormat::Rewarded);
    // Both events write an info line while an adapter is listening, so silence shows that it
    // stopped listening. Otherwise the SDK would call into a destroyed object.
    EXPECT_TRUE(game.Log().InfoLines().empty());
}

} // namespace
} // namespace game::testing
