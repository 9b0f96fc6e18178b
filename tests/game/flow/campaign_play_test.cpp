// The shipped campaign, played from its base scene by scripted taps: every level of every world
// (four of ten levels) is won (hostages evacuated) with the counters advancing as the flow says;
// the first world's loose crate, TNT charge and pit do what they are there for; finishing the last
// world hands out the catalog's next weapon; and a tap on a hostage loses the level once its rescue
// window has run out, after which the same level is played again.
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_weapon_menu.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <string>

namespace game::testing {
namespace {

/// The first world's set pieces: the lane's second wave stands beside a loose crate (a knife
/// knocks it away); the paddock's TNT charge takes the enemies it lists; one enemy of the orchard
/// walks into the pit on its way.
void PlaySetPieceOf(ShippedGame& game, int pattern) {
    engine::Scene& scene = game.engine.ActiveScene();
    if (pattern == 3) {
        ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(1).playerReach; }, 60.0));
        engine::SceneObject* crate = scene.FindObject("Lane/Crate");
        ASSERT_NE(crate, nullptr);
        const engine::Vec3 before = crate->Position();
        ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*crate); }, 3.0));
        EXPECT_TRUE(
            game.RunUntil([&] { return glm::distance(crate->Position(), before) > 0.5f; }, 3.0))
            << "the crate is knocked away";
    } else if (pattern == 5) {
        ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(0).playerReach; }, 60.0));
        engine::SceneObject* charge = scene.FindObject("Paddock/TNT");
        ASSERT_NE(charge, nullptr);
        const engine::Ref<engine::SceneObject> chargeRef = *charge;
        ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*charge); }, 3.0));
        ASSERT_TRUE(game.RunUntil([&] { return chargeRef.IsGone(); }, 3.0));
        EXPECT_TRUE(ShippedGame::Wave(0).allEnemiesKilled)
            << "both listed enemies died in the blast";
    } else if (pattern == 2) {
        ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(0).playerReach; }, 20.0));
        const engine::Ref<Human> walker = ShippedGame::Wave(0).humans[0];
        EXPECT_TRUE(game.RunUntil([&] { return walker.IsGone(); }, 4.0)) << "the pit takes it";
    }
}

TEST(Campaign, EveryLevelOfEveryWorldIsWonTheCountersAdvanceAndTheNextWeaponIsHandedOut) {
#ifdef TAPSTRIKE_SANITIZED
    GTEST_SKIP() << "forty levels outlast the sanitized build's time limit; the release suite "
                    "plays them, and the sanitized run plays the first world (CampaignRun)";
#endif
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    const std::vector<WorldData> worlds = GameCore::instance->worlds;
    ASSERT_EQ(worlds.size(), 4u) << "a yard, docks, a quarry and the rooftops";
    int won = 0;
    for (std::size_t w = 0; w < worlds.size(); ++w) {
        ASSERT_EQ(worlds[w].levels.size(), 10u);
        for (std::size_t l = 0; l < worlds[w].levels.size(); ++l) {
            SCOPED_TRACE("world " + std::to_string(w) + " level " + std::to_string(l));
            const LevelData& level = worlds[w].levels[l];
            ASSERT_EQ(game.Progress().currentWorldFromPool, static_cast<int>(w));
            ASSERT_EQ(game.Progress().currentLevelInWorld, static_cast<int>(l));
            ASSERT_EQ(game.engine.ActiveScene().BuildIndex(), level.sceneID);
            ASSERT_EQ(LevelController::instance->currentLevel, static_cast<int>(l));
            EXPECT_EQ(level.levelPatternID, static_cast<int>(l))
                << "the aim hint looks the pattern up by it";
            const int money = game.Progress().currentMoney;
            EXPECT_TRUE(game.RunUntil(
                [] { return UIController::instance->mainMenu->fingerAimHelper->ActiveSelf(); },
                1.0))
                << "the aim hint shows over the main menu";
            UIController::instance->mainMenu->StartGame();
            ASSERT_TRUE(LevelController::instance->startGame);
            EXPECT_FALSE(UIController::instance->mainMenu->fingerAimHelper->ActiveSelf())
                << "and goes with it";
            if (w == 0) PlaySetPieceOf(game, static_cast<int>(l));
            ASSERT_TRUE(game.Play(
                [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0))
                << "won within three minutes";
            ++won;
            EXPECT_GT(UIController::instance->inGameMenu->currentProgress, 1.0f)
                << "the bar is fed (waves + 1) / waves once every wave is done";
            EXPECT_EQ(game.Progress().levelProgress, won);
            EXPECT_EQ(game.Progress().currentMoney, money + level.moneyDrop);
            const bool lastOfAll = w + 1 == worlds.size() && l + 1 == worlds[w].levels.size();
            EXPECT_EQ(GameCore::instance->NewDropRequired(), lastOfAll);
            UIController::instance->finishMenu->Next();
            if (lastOfAll) {
                ASSERT_GE(GameCore::instance->allGuns.size(), 5u);
                const WeaponData& next = *GameCore::instance->allGuns[1];
                EXPECT_TRUE(ShippedGame::Shown(UIController::instance->newWeaponMenu.Get()));
                EXPECT_EQ(UIController::instance->newWeaponMenu->weaponIcon->sprite.Get(),
                          next.weaponIcon.Get());
            }
            ASSERT_TRUE(game.WaitForMainMenu());
        }
    }
    EXPECT_EQ(game.Progress().currentWorldFromPool, 0);
    EXPECT_EQ(game.Progress().currentLevelInWorld, 0);
    EXPECT_EQ(game.Progress().currentWeapon.Get(), GameCore::instance->allGuns[1].Get())
        << "the next weapon";
    EXPECT_TRUE(GameCore::instance->allGuns[1]->isAvalable);
    EXPECT_FALSE(GameCore::instance->allGuns[2]->isAvalable) << "one weapon per campaign, in order";
    EXPECT_EQ(Player::Current->currentWeapon.Get(), GameCore::instance->allGuns[1].Get())
        << "and it is in the hand";

    // A tap on a hostage: the rescue window runs out and the level is lost, then replayed.
    UIController::instance->mainMenu->StartGame();
    const int money = game.Progress().currentMoney;
    bool tapped = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (!tapped) tapped = game.TapAHostageElseAnEnemy();
            return ShippedGame::Shown(UIController::instance->failedMenu.Get());
        },
        120.0));
    EXPECT_EQ(game.Progress().levelProgress, won);
    EXPECT_EQ(game.Progress().currentMoney, money);
    UIController::instance->failedMenu->ReturnToMenu();
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_EQ(LevelController::instance->currentLevel, 0) << "the same level again";
}

} // namespace
} // namespace game::testing
