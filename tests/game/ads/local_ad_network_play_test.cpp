// The manager and adapter on the local advert network of real runs, played headless: what a
// player sees between levels and in the second chance, and what analytics receives.
#include "game/ads/ads_manager.h"
#include "game/ads/advert_settings.h"
#include "sdk/ads/local_ad_network.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

TEST(AdvertsOnTheLocalNetwork, InterstitialAfterThirtySecondsAndARewardWhileTimeIsFrozen) {
    TestEngine game;
    const sdk::AdSettingsResult settings = game.engine.Module<AdvertSettings>().Current();
    ASSERT_EQ(settings.error, "");
    auto presenter = std::make_unique<sdk::HeadlessAdPresenter>();
    game.services.SetAds(std::make_unique<sdk::LocalAdNetwork>(
        settings.settings, 7, std::move(presenter), game.services.EngineLogSink()));
    engine::SceneObject& object = game.engine.CreateObject("Adverts");
    object.AddBehaviour<HomeScreen>();
    AdsManager& manager = object.AddBehaviour<AdsManager>();
    auto interstitial = [&] { manager.TryShowInterstitial("", -1, "", -1, "", false, ""); };

    game.engine.RunFor(10.0); // initialised, both formats loaded
    interstitial();           // too early: dropped
    EXPECT_TRUE(manager.CanShowRewarded());

    game.engine.RunFor(21.0);
    interstitial();
    game.engine.RunFor(6.0); // the advert plays for 5 s, then closes
    EXPECT_FALSE(manager.CanShowInterstitial());

    // A second chance: the game is frozen while the rewarded advert plays in real time.
    game.engine.GetTime().SetTimeScale(0.0f);
    int rewards = 0;
    ASSERT_TRUE(manager.CanShowRewarded());
    manager.TryShowRewardedVideo([&] { ++rewards; }, "", -1, "", -1, "", false, "");
    game.engine.RunFor(6.0);
    EXPECT_EQ(rewards, 1);
    game.engine.GetTime().SetTimeScale(1.0f);
    game.engine.RunFor(2.0);
    EXPECT_TRUE(manager.CanShowRewarded()) << "reloaded after the view";

    const char* tail = R"(connection=true, level_random="False"})";
    EXPECT_EQ(
        Texts(game.Reporter()),
        (std::vector<std::string>{
            std::string(
                R"(video_ads_available{ad_type="interstitial", placement="", result="success", )") +
                tail,
            std::string(
                R"(video_ads_watch{ad_type="interstitial", placement="", result="watched", )") +
                tail,
            std::string(
                R"(video_ads_available{ad_type="rewarded", placement="", result="success", )") +
                tail,
            std::string(
                R"(video_ads_started{ad_type="rewarded", placement="", result="success", )") +
                tail,
            std::string(R"(video_ads_watch{ad_type="rewarded", placement="", result="watched", )") +
                tail}));
    EXPECT_TRUE(game.Log().HasInfo("Interstitial dismissed"));
    EXPECT_TRUE(game.Log().HasInfo("Rewarded ad received reward"));
}

} // namespace
} // namespace game::testing
