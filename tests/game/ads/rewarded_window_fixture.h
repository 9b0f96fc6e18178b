#pragma once
// What the rewarded windows' tests share: a headless engine with the advert manager and its
// adapter started on the scripted SDK, and a tap that only lands on a control the player can
// reach.

#include "engine/ui/button.h"
#include "game/ads/ads_manager.h"
#include "game/ads/home_screen.h"
#include "game/characters/human.h"
#include "game/level/level_controller.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

#include <vector>

namespace game::testing {

struct RewardedWindowFixture {
    TestEngine game;
    AdsManager* manager = nullptr;

    /// The advert objects through their first frame, with both formats loaded.
    void StartAdverts() {
        engine::SceneObject& object = game.engine.CreateObject("Adverts");
        object.AddBehaviour<HomeScreen>();
        manager = &object.AddBehaviour<AdsManager>();
        game.engine.Frame(Dt);
        game.Ads().FireInitialised();
        LoadRewarded();
        game.Ads().FireLoaded(sdk::AdFormat::Interstitial);
    }
    void LoadRewarded() { game.Ads().FireLoaded(sdk::AdFormat::Rewarded); }
    /// The rewarded advert shown and watched to its reward, then closed.
    void WatchRewarded() {
        game.Ads().FireRewardReceived(sdk::AdFormat::Rewarded);
        game.Ads().FireHidden(sdk::AdFormat::Rewarded);
    }
    /// The rewarded advert closed before its reward.
    void CloseRewardedEarly() { game.Ads().FireHidden(sdk::AdFormat::Rewarded); }
    [[nodiscard]] int RewardedShows() {
        return game.Ads().CountOf(sdk::AdCallKind::Show, sdk::AdFormat::Rewarded);
    }
    /// A level with one pattern of one wave holding `humans`, set up as a loaded level scene is.
    LevelController& MakeLevel(const char* name, const std::vector<Human*>& humans = {}) {
        engine::SceneObject& object = game.engine.CreateObject(name);
        object.SetActive(false);
        auto& level = object.AddBehaviour<LevelController>();
        LevelInfo wave;
        for (Human* human : humans)
            wave.humans.emplace_back(*human);
        level.levels.emplace_back().levelIterations.push_back(std::move(wave));
        object.SetActive(true); // created: the set-up runs
        return level;
    }
    /// Runs frames of `dt` until `done` holds or `limitSeconds` of real time have passed.
    template <typename Done> void RunUntil(Done done, double limitSeconds = 30.0, float dt = Dt) {
        const double until = game.engine.GetTime().RealTime() + limitSeconds;
        while (!done() && game.engine.GetTime().RealTime() < until)
            game.engine.Frame(dt);
    }
};

/// A player's tap on `button`: it must be on screen and usable.
inline void Tap(engine::Button& button) {
    ASSERT_TRUE(button.CanBeClicked()) << button.Object().Path() << " cannot be tapped now";
    button.Click();
}

} // namespace game::testing
