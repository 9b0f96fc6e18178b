// The shipped game, played from its base scene by scripted taps: every pattern of the first
// level scene is won (hostages evacuated), the counters advance as the flow says, the last win
// hands out the next weapon, and a tap on a hostage loses the level once its rescue window has
// run out.
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/main_menu.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/core/shipped_game.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

TEST(FirstLevelScene, EveryPatternIsWonTheCountersAdvanceAndALostLevelIsReplayed) {
    ShippedGame game;
    if (game.content.BuildCount() < 2) GTEST_SKIP() << "the first level scene is not in the build list yet";
    ASSERT_TRUE(game.WaitForMainMenu());
    ASSERT_FALSE(GameCore::instance->worlds.empty());
    const WorldData world = GameCore::instance->worlds.front();
    ASSERT_EQ(world.levels.size(), 3u);

    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        ASSERT_EQ(LevelController::instance->currentLevel, pattern);
        const int money = game.Progress().currentMoney;
        EXPECT_TRUE(game.RunUntil([] { return UIController::instance->mainMenu->fingerAimHelper->ActiveSelf(); }, 1.0))
            << "the aim hint shows over the main menu";
        UIController::instance->mainMenu->StartGame();
        ASSERT_TRUE(LevelController::instance->startGame);
        EXPECT_FALSE(UIController::instance->mainMenu->fingerAimHelper->ActiveSelf()) << "and goes with it";
        engine::Scene& scene = game.engine.ActiveScene();
        if (pattern == 0) {
            // The second wave hides behind a loose crate: a knife knocks it away.
            ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(1).playerReach; }, 60.0));
            engine::SceneObject* crate = scene.FindObject("Yard/Crate");
            ASSERT_NE(crate, nullptr);
            const engine::Vec3 before = crate->Position();
            ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*crate); }, 3.0));
            EXPECT_TRUE(game.RunUntil([&] { return glm::distance(crate->Position(), before) > 0.5f; }, 3.0))
                << "the crate is knocked away";
        } else if (pattern == 1) {
            // The TNT charge by the second group takes the enemies it lists (held fire until then:
            // a knife flying at them could clip the charge on its way).
            ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(0).allEnemiesKilled; }, 60.0));
            ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(1).playerReach; }, 60.0));
            engine::SceneObject* charge = scene.FindObject("Depot/TNT");
            ASSERT_NE(charge, nullptr);
            const engine::Ref<engine::SceneObject> chargeRef = *charge;
            ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*charge); }, 3.0));
            ASSERT_TRUE(game.RunUntil([&] { return chargeRef.IsGone(); }, 3.0));
            EXPECT_TRUE(ShippedGame::Wave(1).allEnemiesKilled) << "both listed enemies died in the blast";
        } else {
            // The first group: one enemy walks into the pit on its way to the player.
            ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(0).playerReach; }, 20.0));
            const engine::Ref<Human> walker = ShippedGame::Wave(0).humans[0];
            EXPECT_TRUE(game.RunUntil([&] { return walker.IsGone(); }, 2.5)) << "the pit takes it";
        }
        ASSERT_TRUE(game.Play([] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 120.0))
            << "won within two minutes";
        EXPECT_GT(UIController::instance->inGameMenu->currentProgress, 1.0f)
            << "the bar is fed (waves + 1) / waves once every wave is done";
        EXPECT_EQ(game.Progress().levelProgress, pattern + 1);
        EXPECT_EQ(game.Progress().currentMoney, money + world.levels[static_cast<std::size_t>(pattern)].moneyDrop);
        EXPECT_EQ(game.Progress().currentLevelInWorld, (pattern + 1) % 3);
        EXPECT_EQ(GameCore::instance->NewDropRequired(), pattern == 2) << "the one world is done";
        UIController::instance->finishMenu->Next();
        ASSERT_TRUE(game.WaitForMainMenu());
    }
    EXPECT_EQ(game.Progress().currentWorldFromPool, 0);
    ASSERT_GE(GameCore::instance->allGuns.size(), 2u);
    EXPECT_EQ(game.Progress().currentWeapon.Get(), GameCore::instance->allGuns[1].Get()) << "the next weapon";
    EXPECT_TRUE(GameCore::instance->allGuns[1]->isAvalable);

    // A tap on a hostage: the rescue window runs out and the level is lost, then replayed.
    UIController::instance->mainMenu->StartGame();
    const int money = game.Progress().currentMoney;
    bool tapped = false;
    ASSERT_TRUE(game.RunUntil([&] {
        LevelController* level = LevelController::instance;
        if (!tapped && level->startGame && level->player->weaponInHands && game.Pointer().IsIdle()) {
            for (Human* human : level->HumansOnLevel()) {
                if (human->humanType != HumanType::Hostage || !human->alive) continue;
                if (const auto pixels = game.AimAt(*human, human->Object().Position() + engine::Vec3(0, 1, 0))) {
                    game.Pointer().Tap(*pixels);
                    tapped = true;
                    break;
                }
            }
            if (!tapped) game.TapAnEnemy();
        }
        return ShippedGame::Shown(UIController::instance->failedMenu.Get());
    }, 120.0));
    EXPECT_EQ(game.Progress().levelProgress, 3);
    EXPECT_EQ(game.Progress().currentMoney, money);
    UIController::instance->failedMenu->ReturnToMenu();
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_EQ(LevelController::instance->currentLevel, 0) << "the same level again";
}

}  // namespace
}  // namespace game::testing
