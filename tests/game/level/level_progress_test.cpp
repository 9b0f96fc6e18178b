// The wave progression of a running level (fixture scene "waves", no game core): the walk to
// each stop, waking the wave, the pause after a cleared wave, the move points, a curve flight
// to the next stop, a wave without enemies, the walk to the evacuation point and the hostages
// flown out one by one.
#include "engine/scene/scene.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

constexpr int WavesScene = 0;

struct WavesFixture : GameTestEngine {
    WavesFixture() : GameTestEngine(FixtureFolder("level")) {
        LoadScene(WavesScene);
        LevelController::instance->startGame = true;
    }
    [[nodiscard]] LevelController& Level() const { return *LevelController::instance; }
    [[nodiscard]] Player& ThePlayer() const { return *Level().player; }
    [[nodiscard]] engine::Vec3 PlayerAt() const { return ThePlayer().Object().Position(); }
    [[nodiscard]] LevelInfo& Wave(int i) const {
        return Level().CurrentPattern().levelIterations[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] Human& Character(int wave, int i) const {
        return *Wave(wave).humans[static_cast<std::size_t>(i)];
    }
    void Kill(Human& human) {
        human.GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    }
    [[nodiscard]] double Now() const { return engine.GetTime().GameTime(); }
};

TEST(LevelProgress, WalksEachStopPausesWalksMovePointsFliesAndReachesTheEvacuationPoint) {
    WavesFixture game;

    // Wave 0: the player walks to its stop and wakes its characters.
    ASSERT_TRUE(game.RunUntil([&] { return game.Wave(0).playerReach; }));
    EXPECT_NEAR(game.PlayerAt().x, -5.0f, 0.11f);
    EXPECT_FLOAT_EQ(game.ThePlayer().AnimT(), 0.0f);
    EXPECT_TRUE(game.Character(0, 0).playerInRange && game.Character(0, 1).playerInRange);
    EXPECT_FALSE(game.Character(1, 1).playerInRange) << "later waves still sleep";
    EXPECT_FALSE(game.Wave(0).allEnemiesKilled);
    game.engine.Frame(FrameSeconds);
    EXPECT_TRUE(game.Level().EnemiesInRange());
    EXPECT_EQ(game.Level().ISeeYouEnemy(), 2);

    // Clearing it starts the 1 s pause; then the move points are walked (arrival within 1 unit).
    game.Kill(game.Character(0, 0));
    EXPECT_FALSE(game.Wave(0).allEnemiesKilled) << "one enemy still stands";
    game.Kill(game.Character(0, 1));
    EXPECT_TRUE(game.Wave(0).allEnemiesKilled);
    const engine::Vec3 stop0 = game.PlayerAt();
    game.Run(0.9);
    EXPECT_NEAR(glm::distance(game.PlayerAt(), stop0), 0.0f, 1e-4f) << "still pausing";
    EXPECT_FALSE(game.Level().EnemiesInRange());
    ASSERT_TRUE(game.RunUntil([&] { return game.Level().CurrentMovePoint() == 2; }, 3.0));
    EXPECT_NEAR(game.PlayerAt().x, -9.0f, 0.1f) << "the last move point counts at 1 unit";

    // The flight: from the last move point to the next stop over 1 / speed = 0.5 s, raised by
    // the curve on the way, landing walking.
    const double flightStart = game.Now();
    float highest = 0.0f;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            highest = std::max(highest, game.PlayerAt().y);
            return game.Level().CurrentIteration() == 1;
        },
        2.0));
    EXPECT_NEAR(game.Now() - flightStart, 0.5, 0.05);
    EXPECT_GT(highest, 2.5f);
    EXPECT_NEAR(glm::distance(game.PlayerAt(), engine::Vec3(-20, 0, 0)), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(game.ThePlayer().AnimT(), 1.0f);
    EXPECT_FLOAT_EQ(game.Level().time, 0.0f);
    EXPECT_FLOAT_EQ(game.Level().ToTheNextPositionTimer(), 1.0f)
        << "wave 0 has no noPauseBetweenMoves";

    // Wave 1 (enemy between two hostages): reached where the flight landed.
    ASSERT_TRUE(game.RunUntil([&] { return game.Wave(1).playerReach; }, 0.5));
    game.engine.Frame(FrameSeconds);
    EXPECT_EQ(game.Level().ISeeYouEnemy(), 3) << "the bully count carries over between waves";
    game.Kill(game.Character(1, 1));
    EXPECT_TRUE(game.Wave(1).allEnemiesKilled);
    EXPECT_TRUE(game.Character(1, 0).isFree && game.Character(1, 2).isFree)
        << "its hostages are freed";
    EXPECT_EQ(game.Level().CurrentKilled(), 0) << "the third death resets the count";

    // Pause 1 s, then walk (no move points, no flight) to wave 2, which has no enemies: it is
    // cleared on arrival, and wave 1's noPauseBetweenMoves leaves no pause after it.
    const double cleared = game.Now();
    ASSERT_TRUE(game.RunUntil([&] { return game.Level().CurrentIteration() == 2; }, 2.0));
    EXPECT_NEAR(game.Now() - cleared, 1.0, 0.05);
    ASSERT_TRUE(game.RunUntil([&] { return game.Wave(2).allEnemiesKilled; }, 3.0));
    EXPECT_NEAR(game.PlayerAt().x, -25.0f, 0.11f);
    game.engine.Frame(FrameSeconds);
    EXPECT_EQ(game.Level().CurrentIteration(), 3) << "no pause after wave 2";
    game.engine.Frame(FrameSeconds);
    EXPECT_FLOAT_EQ(game.ThePlayer().AnimT(), 0.5f) << "walking to the evacuation point";

    ASSERT_TRUE(game.RunUntil([&] { return !game.Level().startGame; }, 2.0))
        << "the win stops the level";
    EXPECT_NEAR(game.PlayerAt().x, -27.0f, 0.11f);
    EXPECT_FLOAT_EQ(game.ThePlayer().AnimT(), 0.0f);
}

TEST(LevelProgress, ThePlayerTurnsTowardsTheLivingEnemies) {
    WavesFixture game;
    ASSERT_TRUE(game.RunUntil([&] { return game.Level().EnemiesInRange(); }));
    // Facing: seventy percent across the box of the living enemies, starting from the first
    // one's animated object (here its own).
    const std::vector<engine::Ref<Human>> enemies = game.Level().EnemiesOnIteration();
    EXPECT_NEAR(
        glm::distance(game.Level().FindCenterOfObjects(enemies), engine::Vec3(-15, 0, 0.4f)), 0.0f,
        1e-4f);
    game.Run(3.0);
    const engine::Vec3 facing = game.ThePlayer().Object().Forward();
    EXPECT_LT(engine::AngleBetween(facing, engine::Vec3(-15, 0, 0.4f) - game.PlayerAt()), 1.0f);

    game.Kill(game.Character(0, 0));
    game.Kill(game.Character(0, 1));
    game.engine.Frame(FrameSeconds);
    EXPECT_EQ(game.Level().FindCenterOfObjects(game.Level().EnemiesOnIteration()), facing)
        << "with no living enemy the centre is the player's forward vector";
}

TEST(LevelEnd, TwoHostagesAreFlownOutOneAfterTheOther) {
    WavesFixture game;
    Human& first = game.Character(1, 0);
    Human& second = game.Character(1, 2);
    const engine::Ref<Human> firstRef = first;
    const engine::Ref<Human> secondRef = second;
    const engine::Vec3 secondHome = second.Object().Position();
    // Clear every wave as it is reached.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            for (int w = 0; w < 3; ++w) {
                if (!game.Wave(w).playerReach) continue;
                for (auto& human : game.Wave(w).humans) {
                    if (human && human->humanType == HumanType::Enemy && human->alive)
                        game.Kill(*human);
                }
            }
            return !game.Level().startGame;
        },
        20.0));
    EXPECT_TRUE(first.evacuation && second.evacuation);

    // The first is put at the start of the path and walks to the flight start at 6 × its speed.
    const engine::Vec3 start(-40, 0, 5);
    EXPECT_NEAR(glm::distance(first.Object().Position(), start), 0.0f, 0.5f);
    const double walkStart = game.Now();
    ASSERT_TRUE(
        game.RunUntil([&] { return first.Object().Position().z >= 8.0f - 0.15f - 1e-3f; }, 2.0));
    EXPECT_NEAR(game.Now() - walkStart, 3.0 / 12.0, 0.05);

    // It flies 1 / 1.5 s to the end and goes; only then does the second one leave its place.
    const double flightStart = game.Now();
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (firstRef.IsAlive()) {
                EXPECT_EQ(second.Object().Position(), secondHome);
            }
            return firstRef.IsGone();
        },
        3.0));
    EXPECT_NEAR(game.Now() - flightStart, 1.0 / 1.5, 0.08);
    ASSERT_TRUE(game.RunUntil([&] { return secondRef.IsGone(); }, 3.0));
    EXPECT_FLOAT_EQ(game.Level().time, 0.0f);
}

} // namespace
} // namespace game::testing
