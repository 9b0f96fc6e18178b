// The game flow across level scenes: start-up loading, starting a level, moving on after a win
// (to the next level, the next world, back to the first with a weapon handed out) and after a
// loss (the same level again). Fixture scenes without screens: the flow must not need them.
#include "engine/scene/scene.h"
#include "game/flow/game_core.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game::testing {
namespace {

struct FlowFixture : GameTestEngine {
    /// The fixture's progress record is set by `progress` before the base scene loads.
    explicit FlowFixture(const std::function<void(PlayerData&)>& progress = {})
        : GameTestEngine(FixtureFolder("core/flow")) {
        if (progress) progress(content.Assets().Get<PlayerData>("Progress"));
        LoadBaseScene();
    }

    [[nodiscard]] GameCore& Core() const { return *GameCore::instance; }
    [[nodiscard]] PlayerData& Progress() const { return *GameCore::instance->playerData; }
    [[nodiscard]] WeaponData& Weapon(const char* name) {
        return content.Assets().Get<WeaponData>(name);
    }

    /// Waits until the move under way (or the start-up load) has finished.
    void WaitForLevel() {
        ASSERT_TRUE(
            RunUntil([&] { return !Core().MovingToNextLevel() && LevelController::instance; }));
        ASSERT_TRUE(RunUntil(
            [&] { return engine.ActiveScene().BuildIndex() == Core().LoadedSceneIndex(); }));
    }
    /// Scenes with that build index now loaded.
    [[nodiscard]] int Loaded(int buildIndex) const {
        int count = 0;
        for (const auto& scene : engine.Scenes())
            count += scene->BuildIndex() == buildIndex && scene->IsLoaded();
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
        const engine::Ref<LevelController> before = LevelController::instance.Get();
        game.Core().ActivateGameLevel();
        game.Core().LevelWasWin();
        EXPECT_FALSE(LevelController::instance == nullptr);
        game.Core().ProceedToNextLevel();
        game.Core().ProceedToNextLevel(); // a second press starts no second move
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
    const engine::Ref<LevelController> before = LevelController::instance.Get();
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

TEST(GameFlow, AProgressOutsideTheWorldTableStartsAgainAtTheFirstLevel) {
    // Saves made before the table shrank (or mangled) name worlds and levels it no longer has.
    struct Case {
        int world, level;
        int loadedWorld, loadedLevel, scene;
        bool repaired;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 2, false},                        // in the table: kept
        {0, 1, 0, 1, 1, false}, {2, 0, 0, 0, 1, true}, // a world past the end
        {1, 3, 0, 0, 1, true},                         // a level past the end of its world
        {-1, 0, 0, 0, 1, true}, {0, -4, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("world " + std::to_string(c.world) + ", level " + std::to_string(c.level));
        FlowFixture game([&](PlayerData& progress) {
            progress.currentWorldFromPool = c.world;
            progress.currentLevelInWorld = c.level;
            progress.levelProgress = 7;
        });
        game.WaitForLevel();
        EXPECT_EQ(game.Progress().currentWorldFromPool, c.loadedWorld);
        EXPECT_EQ(game.Progress().currentLevelInWorld, c.loadedLevel);
        EXPECT_EQ(game.Core().LoadedSceneIndex(), c.scene);
        EXPECT_EQ(LevelController::instance->currentLevel, c.loadedLevel) << "the pattern played";
        EXPECT_EQ(game.Progress().levelProgress, 7) << "the count of levels won is kept";
        EXPECT_EQ(game.engine.GetLog().HasErrorContaining("is not in the world table"), c.repaired);

        game.Core().ActivateGameLevel(); // and the level plays on from there
        game.Core().LevelWasWin();
        EXPECT_EQ(game.Progress().levelProgress, 8);
    }
}

TEST(GameFlow, AMoveOnWithTimeLeftFrozenLoadsTheNextLevelRunning) {
    // A second-chance window still counting when its level is unloaded ends quietly and leaves
    // the time scale at 0; the next level must not start frozen (nor the move hang on it).
    FlowFixture game;
    game.WaitForLevel();
    const engine::Ref<LevelController> before = LevelController::instance.Get();
    game.Core().ActivateGameLevel();
    game.Core().LevelWasLose();
    game.engine.GetTime().SetTimeScale(0.0f);
    game.Core().ProceedToNextLevel();
    game.WaitForLevel();
    EXPECT_TRUE(before.IsGone());
    EXPECT_EQ(game.engine.GetTime().TimeScale(), 1.0f);
}

} // namespace
} // namespace game::testing
