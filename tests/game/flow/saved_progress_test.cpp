// A saved game made before the world table shrank names a world the shipped table no longer
// has: the game starts again at its first level instead of failing, keeps the rest of the
// save, and stores the mended progress so the next start is clean.
#include "engine/storage/storage.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace game::testing {
namespace {

TEST(SavedProgress, AWorldTheTableNoLongerHasStartsTheWorldsAgainAndIsSavedMended) {
    const auto savedBeyondTheTable = [](engine::Engine& engine) {
        engine.Module<engine::Storage>().Store().SetText(
            "GameData",
            R"({"playerInfo":{"money":1200,"currentWeaponName":"Knife","currentWorldFromPool":40,)"
            R"("currentLevelInWorld":2,"levelProgress":21,"firstLaunch":false}})");
    };
    ShippedGame game(savedBeyondTheTable);
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_TRUE(
        game.engine.GetLog().HasErrorContaining("world 40 level 2 is not in the world table"));
    EXPECT_EQ(game.Progress().currentWorldFromPool, 0);
    EXPECT_EQ(game.Progress().currentLevelInWorld, 0);
    EXPECT_EQ(LevelController::instance->currentLevel, 0);
    EXPECT_EQ(game.Progress().currentMoney, 1200) << "the rest of the save stands";
    EXPECT_EQ(game.Progress().levelProgress, 21);

    const auto stored = nlohmann::json::parse(
        game.engine.Module<engine::Storage>().Store().GetText("GameData").value_or(""), nullptr,
        false);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["playerInfo"]["currentWorldFromPool"], 0);
    EXPECT_EQ(stored["playerInfo"]["currentLevelInWorld"], 0);
    EXPECT_EQ(stored["playerInfo"]["money"], 1200);
}

} // namespace
} // namespace game::testing
