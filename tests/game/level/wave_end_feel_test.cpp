// The kill that clears a wave plays in slow motion, once: the kills before it and the later
// reports that find the wave clear do not.
#include "engine/render_data/presentation.h"
#include "game/characters/hit_feel.h"
#include "game/characters/human.h"
#include "game/flow/game_core.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

TEST(WaveEndFeel, OnlyTheKillThatClearsAWaveIsShownInSlowMotion) {
    GameTestEngine game(FixtureFolder("level"));
    engine::StoredAsset<PlayerData> progress{"Progress"};
    engine::SceneObject& managers = game.engine.CreateObject("Managers");
    managers.SetActive(false);
    GameCore& core = managers.AddBehaviour<GameCore>();
    core.SetEnabled(false); // the pools and the table only: nothing loads
    managers.SetActive(true);
    core.playerData = engine::AssetRef<PlayerData>(progress);
    core.worlds = {WorldData{{LevelData{}}}};
    core.killedEnemyEmojies = {engine::TemplateRef{"FixtureEmoji"}};
    game.LoadScene(0); // the waves: two enemies, then a hostage and an enemy
    LevelController& level = *LevelController::instance;
    level.startGame = true;
    engine::Presentation& shown = game.engine.Module<engine::Presentation>();
    auto character = [&](int wave, int i) -> Human& {
        return *level.CurrentPattern()
                    .levelIterations[static_cast<std::size_t>(wave)]
                    .humans[static_cast<std::size_t>(i)];
    };
    auto kill = [](Human& human) {
        human.GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    };
    auto afterTheHold = [&] { game.engine.RunFor(0.1, 1.0f / 60.0f); };

    kill(character(0, 0));
    afterTheHold();
    EXPECT_EQ(shown.GameRate(), 1.0f) << "an enemy is left in the wave";

    kill(character(0, 1));
    afterTheHold();
    EXPECT_FLOAT_EQ(shown.GameRate(), WaveEndSlowRate);
    EXPECT_GT(shown.SlowMotionShare(), 0.99f);
    EXPECT_EQ(game.engine.GetTime().TimeScale(), 1.0f) << "the game's own clock runs on";

    game.engine.RunFor(1.0, 1.0f / 60.0f);
    EXPECT_EQ(shown.GameRate(), 1.0f);
    level.CalculateKills(nullptr); // the cleared wave is looked at again ...
    kill(character(1, 1));         // ... and again by an enemy of the next wave killed early
    afterTheHold();
    EXPECT_EQ(shown.GameRate(), 1.0f) << "a wave is cleared once";
}

} // namespace
} // namespace game::testing
