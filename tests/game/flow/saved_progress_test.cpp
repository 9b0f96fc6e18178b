// Saved games the shipped game must cope with: one made before the world table shrank names a
// world the table no longer has (the game starts again at its first level instead of failing,
// keeps the rest of the save, and stores the mended progress so the next start is clean); one
// near the 32-bit limit has its money and levels won stop at the top on a win instead of
// wrapping round to negative values.
#include "engine/storage/storage.h"
#include "engine/ui/text_label.h"
#include "game/ui/finish_menu.h"
#include "game/ui/in_game_menu.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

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

TEST(SavedProgress, MoneyAndLevelsWonNearThe32BitLimitStopAtTheTopOnAWin) {
    constexpr int Top = std::numeric_limits<int>::max(); // 2147483647
    constexpr int Bottom = std::numeric_limits<int>::min();
    constexpr int Pays = 550; // the first level of the first world
    struct Case {
        const char* story;
        int money, levelProgress;           // saved
        int moneyAfter, levelProgressAfter; // stored after the win
        const char* levelShown;             // the level number of the in-game and finish screens
    };
    const Case cases[] = {
        {"money less than a level's pay below the top", Top - 100, 9, Top, 10, "10"},
        {"money more than a level's pay below the top", Top - 1000, 9, Top - 450, 10, "10"},
        {"money that reaches the top exactly", Top - Pays, 9, Top, 10, "10"},
        {"money at the top", Top, 9, Top, 10, "10"},
        {"levels won one below their top", 0, Top - 2, Pays, Top - 1, "2147483646"},
        {"levels won at their top: the shown number is the int's top", 0, Top - 1, Pays, Top - 1,
         "2147483647"},
        {"levels won at the int's top (an older save) read as their top", 0, Top, Pays, Top - 1,
         "2147483647"},
        {"money wrapped below zero by an older save reads as none", -2147483099, 9, Pays, 10, "10"},
        {"levels won wrapped below zero read as none", 100, Bottom, 100 + Pays, 1, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const std::string saved =
            R"({"playerInfo":{"money":)" + std::to_string(c.money) +
            R"(,"currentWeaponName":"Knife","currentWorldFromPool":0,"currentLevelInWorld":0,)"
            R"("levelProgress":)" +
            std::to_string(c.levelProgress) + R"(,"firstLaunch":false}})";
        ShippedGame game([&](engine::Engine& engine) {
            engine.Module<engine::Storage>().Store().SetText("GameData", saved);
        });
        ASSERT_TRUE(game.WaitForMainMenu());
        ASSERT_EQ(GameCore::instance->CurrentLevelData().moneyDrop, Pays);

        GameCore::instance->ActivateGameLevel();
        EXPECT_EQ(UIController::instance->inGameMenu->currentLevelText->text, c.levelShown);
        GameCore::instance->LevelWasWin();
        EXPECT_EQ(UIController::instance->finishMenu->levelText->text,
                  std::string("LEVEL ") + c.levelShown + " COMPLETED");

        EXPECT_EQ(game.Progress().currentMoney, c.moneyAfter);
        EXPECT_EQ(game.Progress().levelProgress, c.levelProgressAfter);
        const auto stored = nlohmann::json::parse(
            game.engine.Module<engine::Storage>().Store().GetText("GameData").value_or(""), nullptr,
            false);
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored["playerInfo"]["money"], c.moneyAfter);
        EXPECT_EQ(stored["playerInfo"]["levelProgress"], c.levelProgressAfter);
        EXPECT_EQ(stored["playerInfo"]["currentLevelInWorld"], 1) << "the counters move on";
    }
}

} // namespace
} // namespace game::testing
