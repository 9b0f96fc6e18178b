// The bonus roulette in the shipped game: the finish screen's Next offers it once per won level
// (skipped until its counter allows and a rewarded advert is ready), the move on waits for the
// window, and a tnt bonus puts the bonus table's weapon in the hand for the next level only.
#include "engine/storage/storage.h"
#include "game/ads/bonus_by_ads.h"
#include "game/records/bonuses_loader_config.h"
#include "game/ui/finish_menu.h"
#include "game/ui/main_menu.h"
#include "game/weapons/tnt_grenade.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

struct RouletteGame : ShippedGame {
    [[nodiscard]] sdk::ScriptedAdMediation& Ads() {
        return dynamic_cast<sdk::ScriptedAdMediation&>(
            engine.Module<sdk::PlatformServices>().Ads());
    }
    [[nodiscard]] engine::KeyValueStore& Store() {
        return engine.Module<engine::Storage>().Store();
    }
    [[nodiscard]] int Tries() { return Store().GetInteger(BonusByAds::bonusShowTries, -1); }

    /// Starts the level on the main menu and plays it until the finish screen shows.
    bool WinLevel() {
        UIController::instance->mainMenu->StartGame();
        return Play([] { return Shown(UIController::instance->finishMenu.Get()); }, 180.0);
    }
    /// The weapon template held in the player's hand, once there is one.
    [[nodiscard]] const WeaponLogic* Held() {
        RunUntil([] { return Player::Current && Player::Current->weaponInHands; }, 2.0);
        return Player::Current ? Player::Current->weaponInHands.Get() : nullptr;
    }
    /// Makes the engine's next draw of [0, frames) give `id` (the roll draws first).
    void NextDrawGives(int id, int frames) {
        engine::Random& random = engine.GetRandom();
        for (engine::Random probe = random; probe.Range(0, frames) != id; probe = random)
            (void)random.Range(0, frames);
    }
};

TEST(BonusRoulettePlay, NextOffersTheRouletteOnceAllowedAndATntBonusArmsExactlyTheNextLevel) {
    RouletteGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    BonusByAds* roulette = BonusByAds::Current();
    ASSERT_NE(roulette, nullptr);
    const BonusesLoaderConfig* table = BonusesLoaderConfig::Instance(game.engine);
    ASSERT_NE(table, nullptr) << "the content ships the bonus table";
    const WeaponData* dynamite = table->GetBonusWeapon(BonusType::tnt);
    ASSERT_NE(dynamite, nullptr);
    const WeaponData* equipped = game.Progress().currentWeapon.Get();
    ASSERT_NE(dynamite, equipped);
    game.Ads().FireInitialised();
    game.Ads().FireLoaded(sdk::AdFormat::Rewarded);

    // The second offer ever is skipped: Next moves on at once and counts it.
    game.Store().SetInteger(BonusByAds::bonusShowTries, 1);
    ASSERT_TRUE(game.WinLevel());
    UIController::instance->finishMenu->Next();
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_TRUE(GameCore::instance->MovingToNextLevel());
    EXPECT_EQ(game.Tries(), 2);
    ASSERT_TRUE(game.WaitForMainMenu());

    // From the third on, with a rewarded advert ready, the window opens and the move waits.
    ASSERT_TRUE(game.WinLevel());
    UIController::instance->finishMenu->Next();
    ASSERT_TRUE(roulette->IsOpen());
    UIController::instance->finishMenu->Next(); // pressed again under the window: nothing
    EXPECT_FALSE(GameCore::instance->MovingToNextLevel());
    EXPECT_EQ(game.Tries(), 2) << "an offer shown leaves the counter alone";

    ASSERT_TRUE(roulette->launchButton->CanBeClicked());
    roulette->launchButton->Click();
    game.NextDrawGives(static_cast<int>(BonusType::tnt) - 1,
                       static_cast<int>(roulette->activeFrames.size()));
    game.Ads().FireRewardReceived(sdk::AdFormat::Rewarded);
    game.Ads().FireHidden(sdk::AdFormat::Rewarded);
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::tnt);
    EXPECT_TRUE(game.RunUntil([&] { return GameCore::instance->MovingToNextLevel(); }, 15.0))
        << "the end of the roll continues to the next level";
    EXPECT_FALSE(roulette->IsOpen());

    // The next level is played with the bonus's weapon; the equipped one is untouched.
    ASSERT_TRUE(game.WaitForMainMenu());
    const WeaponLogic* held = game.Held();
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held->Object().FindBehaviour<TNTGrenade>(), nullptr) << "the dynamite is in the hand";
    EXPECT_EQ(Player::Current->currentWeapon.Get(), dynamite);
    EXPECT_EQ(game.Progress().currentWeapon.Get(), equipped);
    ASSERT_TRUE(game.WinLevel());
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::none) << "the level it served has ended";

    // No advert ready this time: skipped, and the level after holds the equipped weapon again.
    game.Ads().SetReady(sdk::AdFormat::Rewarded, false);
    UIController::instance->finishMenu->Next();
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_EQ(game.Tries(), 3);
    ASSERT_TRUE(game.WaitForMainMenu());
    held = game.Held();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Object().FindBehaviour<TNTGrenade>(), nullptr);
    EXPECT_EQ(Player::Current->currentWeapon.Get(), game.Progress().currentWeapon.Get())
        << "the equipped weapon (a new one, had that win completed the last world)";
}

} // namespace
} // namespace game::testing
