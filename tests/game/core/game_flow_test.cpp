// The game flow across level scenes: start-up loading, starting a level, moving on after a win
// (to the next level, the next world, back to the first with a weapon handed out) and after a
// loss (the same level again). Fixture scenes without screens: the flow must not need them.
#include "game/core/game_core.h"

#include "engine/scene/scene.h"
#include "game/level/level_controller.h"
#include "tests/game/core/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

struct FlowFixture : GameTestEngine {
    FlowFixture() : GameTestEngine(FixtureFolder("core/flow")) { LoadBaseScene(); }

    [[nodiscard]] GameCore& Core() const { return *GameCore::instance; }
    [[nodiscard]] PlayerData& Progress() const { return *GameCore::instance->playerData; }
    [[nodiscard]] WeaponData& Weapon(const char* name) { return content.Assets().Get<WeaponData>(name); }

    /// Waits until the move under way (or the start-up load) has finished.
    void WaitForLevel() {
        ASSERT_TRUE(RunUntil([&] { return !Core().MovingToNextLevel() && LevelController::instance; }));
        ASSERT_TRUE(RunUntil([&] { return engine.ActiveScene().BuildIndex() == Core().LoadedSceneIndex(); }));
    }
    /// Scenes with that build index now loaded.
    [[nodiscard]] int Loaded(int buildIndex) const {
        int count = 0;
        for (const auto& scene : engine.Scenes()) count += scene->BuildIndex() == buildIndex && scene->IsLoaded();
        return count;
    }
};

TEST(GameFlow, StartUpLoadsTheCurrentLevelSceneAndMakesItActive) {
    FlowFixture game;
    ASSERT_NE(GameCore::instance, nullptr);
    game.WaitForLevel();
    EXPECT_EQ(game.engine.ActiveScene().BuildIndex(), 1);
    EXPECT_FALSE(LevelController::instance->startGame) << "the level waits for the start control";
    EXPECT_EQ(LevelController::instance->currentLevel, 0);

    game.Core().ActivateGameLevel();
    EXPECT_TRUE(LevelController::instance->startGame);
    EXPECT_EQ(game.EventNames(), std::vector<std::string>{"level_start"});
}

TEST(GameFlow, WinsWalkTheWorldTableAndTheLastHandsOutTheNextWeapon) {
    FlowFixture game;
    game.WaitForLevel();

    struct Step {
        const char* story;
        int scene, world, level, money, levelProgress;
        const char* weapon;
    };
    // The table: world 0 has two levels in scene 1 (paying 300 and 550), world 1 one level in
    // scene 2 (paying 1000); the catalog is Knife (unlocked) then Axe.
    const Step steps[] = {
        {"second level of the first world, same scene", 1, 0, 1, 400, 1, "Knife"},
        {"first level of the second world", 2, 1, 0, 950, 2, "Knife"},
        {"back to the start, with the Axe", 1, 0, 0, 1950, 3, "Axe"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.story);
        const engine::Ref<LevelController> before = LevelController::instance;
        game.Core().ActivateGameLevel();
        game.Core().LevelWasWin();
        EXPECT_FALSE(LevelController::instance == nullptr);
        game.Core().ProceedToNextLevel();
        game.Core().ProceedToNextLevel();  // a second press starts no second move
        game.WaitForLevel();

        EXPECT_TRUE(before.IsGone()) << "a fresh level scene";
        EXPECT_EQ(game.Core().LoadedSceneIndex(), step.scene);
        EXPECT_EQ(game.Loaded(1) + game.Loaded(2), 1) << "the old level scene is unloaded";
        EXPECT_EQ(game.Progress().currentWorldFromPool, step.world);
        EXPECT_EQ(game.Progress().currentLevelInWorld, step.level);
        EXPECT_EQ(LevelController::instance->currentLevel, step.level) << "the pattern played";
        EXPECT_EQ(game.Progress().currentMoney, step.money);
        EXPECT_EQ(game.Progress().levelProgress, step.levelProgress);
        ASSERT_TRUE(game.Progress().currentWeapon);
        EXPECT_EQ(game.Progress().currentWeapon->weaponName, step.weapon);
    }
    EXPECT_TRUE(game.Weapon("Axe").isAvalable);
    EXPECT_EQ(game.Loaded(0), 1) << "the base scene stays";
}

TEST(GameFlow, ALossReloadsTheSameLevelWithCountersUnchanged) {
    FlowFixture game;
    game.WaitForLevel();
    const engine::Ref<LevelController> before = LevelController::instance;
    game.Core().ActivateGameLevel();
    game.Core().LevelWasLose();
    game.Core().ProceedToNextLevel();
    game.WaitForLevel();

    EXPECT_TRUE(before.IsGone()) << "a fresh level scene";
    EXPECT_EQ(game.Core().LoadedSceneIndex(), 1);
    EXPECT_EQ(game.Progress().currentLevelInWorld, 0);
    EXPECT_EQ(game.Progress().currentMoney, 100);
    EXPECT_EQ(game.Progress().levelProgress, 0);
    EXPECT_EQ(game.EventNames(), (std::vector<std::string>{"level_start", "level_finish"}));
}

}  // namespace
}  // namespace game::testing
