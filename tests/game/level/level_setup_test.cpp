// A level scene's set-up: the pattern kept, the player's start pose, the enemy count, the wave
// speeds and the character lists (fixture scenes, loaded without the game core).
#include "engine/scene/scene.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

constexpr int PatternsScene = 1; // three patterns, the authored currentLevel is 1

// The pattern index comes from the scene itself here, so pattern 1 of the three has to keep its
// land while lands 0 and 2 go.
TEST(LevelSetUp, OnlyTheCurrentPatternsLandStaysActiveAndThePlayerStandsAtItsStart) {
    GameTestEngine game(FixtureFolder("level"));
    engine::Scene& scene = game.LoadScene(PatternsScene);
    game.engine.Frame(FrameSeconds); // the destroyed lands go at the end of a frame

    LevelController& level = *LevelController::instance;
    EXPECT_EQ(level.currentLevel, 1) << "without the game core the authored pattern is played";
    EXPECT_FALSE(level.startGame);
    EXPECT_EQ(scene.FindObject("Land 0"), nullptr);
    EXPECT_EQ(scene.FindObject("Land 2"), nullptr);
    // This has to be an assert, because the next line dereferences the result and a null pointer
    // would crash the test run instead of failing it.
    ASSERT_NE(scene.FindObject("Land 1"), nullptr);
    EXPECT_TRUE(scene.FindObject("Land 1")->ActiveSelf());

    const engine::SceneObject& player = level.player->Object();
    EXPECT_NEAR(glm::distance(player.Position(), engine::Vec3(2, 0, 3)), 0.0f, 1e-4f);
    // The turn is compared as one angle in degrees, so the tolerance is a tenth of a degree
    // whichever axis is off.
    EXPECT_LT(engine::AngleBetween(player.Rotation(), engine::EulerDegrees({0, 90, 0})), 0.1f);
}

TEST(LevelSetUp, CountsEnemiesOfEveryWaveAndFillsMissingWaveSpeeds) {
    GameTestEngine game(FixtureFolder("level"));
    game.LoadScene(PatternsScene);
    LevelController& level = *LevelController::instance;

    EXPECT_EQ(level.levelKillCount, 5) << "3 + 2 enemies, the hostage not counted";
    const Level& pattern = level.CurrentPattern();
    EXPECT_FLOAT_EQ(pattern.levelIterations[0].playerSpeed, 4.0f)
        << "authored 0: the player's speed";
    EXPECT_FLOAT_EQ(pattern.levelIterations[1].playerSpeed, 2.5f) << "authored 2.5 is kept";
}

TEST(LevelSetUp, HumansOnLevelLeavesOutTheDestroyedAndEnemiesOnIterationKeepsThem) {
    GameTestEngine game(FixtureFolder("level"));
    game.LoadScene(PatternsScene);
    game.engine.Frame(FrameSeconds);
    LevelController& level = *LevelController::instance;
    // The baseline before the kill: 3 + 2 enemies and one hostage make 6 over all waves, while
    // only the first wave's 3 enemies belong to the current iteration.
    ASSERT_EQ(level.HumansOnLevel().size(), 6u);
    ASSERT_EQ(level.EnemiesOnIteration().size(), 3u);

    // A Ref is held rather than a plain reference, because it can still be asked IsGone after the
    // object is destroyed. Index 1 lies between two survivors, so a list that closed the gap would
    // show up.
    engine::Ref<Human> second = level.CurrentPattern().levelIterations[0].humans[1];
    second->GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    game.engine.Frame(FrameSeconds);
    ASSERT_TRUE(second.IsGone()) << "a dead enemy's object is destroyed";

    EXPECT_EQ(level.HumansOnLevel().size(), 5u);
    // The dead enemy keeps its slot: the size stays 3 and entry 1 is a gone Ref, so users of this
    // list must check an entry before dereferencing it.
    const std::vector<engine::Ref<Human>> enemies = level.EnemiesOnIteration();
    ASSERT_EQ(enemies.size(), 3u);
    EXPECT_TRUE(enemies[1].IsGone());
    EXPECT_TRUE(enemies[0].IsAlive() && enemies[2].IsAlive());
}

} // namespace
} // namespace game::testing
