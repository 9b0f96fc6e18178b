// The saved game across a restart of the shipped game: a level won and a switch turned off in one
// run come back in the next run on the same store, and the stored text is exactly the document
// rebuilt from those values; the weapon won by finishing the last world is kept by a game closed
// on its finish screen.
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/storage.h"
#include "game/save/save_manager.h"
#include "game/ui/finish_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_weapon_menu.h"
#include "game/ui/preferences_manager.h"
#include "sdk/services/platform_services.h"
#include "tests/game/flow/shipped_game.h"
#include "tests/game/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::testing {
namespace {

/// What one run leaves behind, read from the live state.
struct Snapshot {
    int money = 0;
    std::string weaponName;
    int world = 0;
    int levelInWorld = 0;
    int levelProgress = 0;
    std::vector<std::pair<std::string, bool>> weapons; ///< catalog order, empty slots skipped
    bool sound = true;
    bool vibro = true;
};

Snapshot Take() {
    const PlayerData& player = *GameCore::instance->playerData;
    Snapshot s;
    s.money = player.currentMoney;
    s.weaponName = player.currentWeapon->weaponName;
    s.world = player.currentWorldFromPool;
    s.levelInWorld = player.currentLevelInWorld;
    s.levelProgress = player.levelProgress;
    for (const auto& gun : GameCore::instance->allGuns)
        if (gun) s.weapons.emplace_back(gun->weaponName, gun->isAvalable);
    s.sound = UIController::instance->prefsMenu->sound.current;
    s.vibro = UIController::instance->prefsMenu->vibro.current;
    return s;
}

std::string Quoted(const std::string& text) {
    EXPECT_EQ(text.find_first_of("\"\\"), std::string::npos)
        << "names here need no escapes: " << text;
    return "\"" + text + "\"";
}
const char* Flag(bool on) {
    return on ? "true" : "false";
}

/// The compact document for `s`, members in their declared order (first launch never set).
std::string Document(const Snapshot& s) {
    std::string text = "{\"playerInfo\":{\"money\":" + std::to_string(s.money) +
                       ",\"currentWeaponName\":" + Quoted(s.weaponName) +
                       ",\"currentWorldFromPool\":" + std::to_string(s.world) +
                       ",\"currentLevelInWorld\":" + std::to_string(s.levelInWorld) +
                       ",\"levelProgress\":" + std::to_string(s.levelProgress) +
                       ",\"firstLaunch\":false},\"weaponInfo\":[";
    for (std::size_t i = 0; i < s.weapons.size(); ++i) {
        if (i > 0) text += ",";
        text += "{\"weaponName\":" + Quoted(s.weapons[i].first) +
                ",\"isAvalable\":" + Flag(s.weapons[i].second) + "}";
    }
    return text + "],\"preferences\":{\"sound\":" + Flag(s.sound) + ",\"vibro\":" + Flag(s.vibro) +
           "}}";
}

TEST(SavedRun, AWonLevelAnUnlockAndTheSoundSwitchComeBackAfterARestartAndTheTextIsTheDocument) {
    engine::MemoryKeyValueStore disk;
    const auto lend = [&](engine::Engine& engine) {
        engine.Module<engine::Storage>().SetStore(std::make_unique<BorrowedStore>(disk));
    };
    Snapshot saved;
    {
        ShippedGame game(lend);
        ASSERT_TRUE(game.WaitForMainMenu());
        ASSERT_NE(SaveManager::instance, nullptr);
        const Snapshot fresh = Take();
        EXPECT_EQ(disk.GetText("GameData").value_or(""), Document(fresh))
            << "the first-launch document";
        ASSERT_TRUE(fresh.sound && fresh.vibro);
        ASSERT_GE(GameCore::instance->allGuns.size(), 2u);
        ASSERT_FALSE(GameCore::instance->allGuns[1]->isAvalable)
            << "the second weapon starts locked";

        UIController::instance->mainMenu->StartGame();
        ASSERT_TRUE(game.Play(
            [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0))
            << "the first level is won";
        EXPECT_EQ(game.Progress().levelProgress, fresh.levelProgress + 1);
        EXPECT_GT(game.Progress().currentMoney, fresh.money) << "the level's money drop";

        // A hand-out of the second weapon (as the end of a campaign does), then the sound switch
        // turned off on the preferences screen: the toggle saves everything live.
        GameCore::instance->allGuns[1]->isAvalable = true;
        UIController::instance->prefsMenu->Sound();
        saved = Take();
        ASSERT_FALSE(saved.sound);
        ASSERT_TRUE(saved.vibro);
        EXPECT_EQ(disk.GetText("GameData").value_or(""), Document(saved));
    }
    const std::string stored = disk.GetText("GameData").value_or("");

    ShippedGame again(lend);
    ASSERT_TRUE(again.WaitForMainMenu());
    const Snapshot back = Take();
    EXPECT_EQ(back.money, saved.money);
    EXPECT_EQ(back.weaponName, saved.weaponName);
    EXPECT_EQ(back.world, saved.world);
    EXPECT_EQ(back.levelInWorld, saved.levelInWorld);
    EXPECT_EQ(back.levelProgress, saved.levelProgress);
    EXPECT_EQ(back.weapons, saved.weapons) << "the unlock survives the restart";
    EXPECT_FALSE(back.sound);
    EXPECT_TRUE(back.vibro);
    EXPECT_TRUE(again.engine.Module<sdk::PlatformServices>().GetHaptics().IsEnabled());
    EXPECT_EQ(again.engine.ActiveScene().BuildIndex(),
              GameCore::instance->worlds[static_cast<std::size_t>(saved.world)]
                  .levels[static_cast<std::size_t>(saved.levelInWorld)]
                  .sceneID)
        << "the saved level is the one loaded";
    EXPECT_EQ(disk.GetText("GameData").value_or(""), stored)
        << "a start-up (load and the switches' redraws) leaves the text as it was";
    EXPECT_EQ(stored, Document(back));
}

TEST(SavedRun, TheWeaponWonByTheLastLevelOfTheLastWorldIsKeptByAGameClosedOnTheFinishScreen) {
    engine::MemoryKeyValueStore disk;
    const auto lend = [&](engine::Engine& engine) {
        engine.Module<engine::Storage>().SetStore(std::make_unique<BorrowedStore>(disk));
    };
    // One level before the end of the campaign: world 3 is the last world, level 9 its last.
    disk.SetText("GameData", R"({"playerInfo":{"money":300,"currentWeaponName":"Knife",)"
                             R"("currentWorldFromPool":3,"currentLevelInWorld":9,)"
                             R"("levelProgress":39,"firstLaunch":false}})");
    std::string reward;
    {
        ShippedGame game(lend);
        ASSERT_TRUE(game.WaitForMainMenu());
        ASSERT_EQ(GameCore::instance->worlds.size(), 4u);
        ASSERT_EQ(GameCore::instance->worlds[3].levels.size(), 10u);
        ASSERT_GE(GameCore::instance->allGuns.size(), 2u);
        ASSERT_FALSE(GameCore::instance->allGuns[1]->isAvalable);
        reward = GameCore::instance->allGuns[1]->weaponName;

        UIController::instance->mainMenu->StartGame();
        ASSERT_TRUE(game.Play(
            [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0))
            << "the last level is won";
        EXPECT_FALSE(ShippedGame::Shown(UIController::instance->newWeaponMenu.Get()))
            << "the new-weapon screen waits for Next";
    } // the game is closed on the finish screen: Next is never pressed

    ShippedGame again(lend);
    ASSERT_TRUE(again.WaitForMainMenu());
    const WeaponData& won = *GameCore::instance->allGuns[1];
    EXPECT_EQ(won.weaponName, reward);
    EXPECT_TRUE(won.isAvalable) << "unlocked";
    EXPECT_EQ(again.Progress().currentWeapon.Get(), &won) << "and equipped";
    EXPECT_FALSE(GameCore::instance->allGuns[2]->isAvalable) << "one weapon per campaign";
    EXPECT_EQ(again.Progress().currentWorldFromPool, 0) << "the worlds start again";
    EXPECT_EQ(again.Progress().currentLevelInWorld, 0);
    EXPECT_EQ(again.Progress().levelProgress, 40);
    ASSERT_TRUE(
        again.RunUntil([] { return Player::Current && Player::Current->weaponInHands; }, 2.0));
    EXPECT_EQ(Player::Current->currentWeapon.Get(), &won) << "it is the weapon in the hand";
    EXPECT_FALSE(GameCore::instance->NewDropRequired()) << "and nothing more is owed";
}

} // namespace
} // namespace game::testing
