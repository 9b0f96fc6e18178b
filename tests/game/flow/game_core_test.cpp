// The win and loss bookkeeping, the weapon drop and the next-weapon icon of the game core.
#include "engine/core/engine.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/flow/game_core.h"
#include "sdk/analytics/recording_analytics_reporter.h"
#include "sdk/services/platform_services.h"
#include "tests/support/authored_fields.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

/// A world table whose world w has `levelsPerWorld[w]` levels paying 100 × (w + 1) + level.
std::vector<WorldData> Table(const std::vector<int>& levelsPerWorld) {
    std::vector<WorldData> worlds;
    for (std::size_t w = 0; w < levelsPerWorld.size(); ++w) {
        WorldData world;
        for (int l = 0; l < levelsPerWorld[w]; ++l) {
            LevelData level;
            level.sceneID = 1;
            level.levelPatternID = l;
            // The amounts differ between levels so a test can tell which one was paid: {3, 2}
            // gives 100, 101 and 102 in world 0, then 200 and 201 in world 1.
            level.moneyDrop = 100 * static_cast<int>(w + 1) + l;
            world.levels.push_back(level);
        }
        worlds.push_back(world);
    }
    return worlds;
}

/// A game core on its own (no screens, no save, no level) with assets held by the test.
struct CoreFixture {
    engine::Engine engine{QuietEngineConfig()};
    engine::StoredAsset<PlayerData> progress{"PlayerData"};
    // Each asset sits behind its own unique_ptr so its address stays put while the vector grows.
    // The catalog's references are built from these objects, and tests compare the equipped
    // weapon's address with `&Weapon(i)`.
    std::vector<std::unique_ptr<engine::StoredAsset<WeaponData>>> weapons;
    GameCore* core = nullptr;

    explicit CoreFixture(const std::vector<int>& levelsPerWorld, int weaponCount = 0) {
        core = &engine.CreateObject("GameCore").AddBehaviour<GameCore>();
        // The core works on the record in `progress`, so a test sets up counters and reads results
        // through `progress.value`.
        core->playerData = engine::AssetRef<PlayerData>(progress);
        core->worlds = Table(levelsPerWorld);
        // Weapons enter the catalog in index order, so `Weapon(i)` is the value behind
        // `allGuns[i]`, which the tests of catalog order depend on. With the default count of 0
        // the catalog stays empty.
        for (int i = 0; i < weaponCount; ++i) {
            auto& stored = *weapons.emplace_back(
                std::make_unique<engine::StoredAsset<WeaponData>>("Weapon" + std::to_string(i)));
            stored.value.weaponName = "Weapon" + std::to_string(i);
            auto& icon = icons.emplace_back(
                std::make_unique<engine::StoredAsset<engine::Sprite>>("Icon" + std::to_string(i)));
            stored.value.weaponIcon = engine::AssetRef<engine::Sprite>(*icon);
            core->allGuns.emplace_back(stored);
        }
    }
    [[nodiscard]] WeaponData& Weapon(int i) { return weapons[static_cast<std::size_t>(i)]->value; }
    [[nodiscard]] sdk::RecordingAnalyticsReporter& Reporter() {
        // A cast to a reference throws std::bad_cast if the engine was set up with another kind of
        // reporter, so a wrong configuration ends the test instead of yielding a null.
        return dynamic_cast<sdk::RecordingAnalyticsReporter&>(
            engine.Module<sdk::PlatformServices>().Analytics());
    }

    // Although declared below the constructor, this member is initialised before the constructor's
    // body runs, so the loop there can append to it.
    std::vector<std::unique_ptr<engine::StoredAsset<engine::Sprite>>> icons;
};

TEST(GameCoreWin, CountersAdvanceAndWrapAtTheEndsOfWorldsAndTable) {
    struct Case {
        const char* story;
        std::vector<int> levelsPerWorld;
        int world, level;         // before the win
        int nextWorld, nextLevel; // after it
        bool drop;
    };
    // With {3, 2}, winning world 0 level 2 runs past its three levels and gives world 1 level 0.
    // Winning world 1 level 1 runs past both the level and the world count, so both counters
    // return to 0 and the drop falls due.
    const Case cases[] = {
        {"inside a world", {3, 2}, 0, 0, 0, 1, false},
        {"last level of a world goes to the next world", {3, 2}, 0, 2, 1, 0, false},
        {"last level of the last world starts again and owes a weapon", {3, 2}, 1, 1, 0, 0, true},
        {"a one-level world moves on with every win", {1, 1}, 0, 0, 1, 0, false},
        {"a single one-level world wraps every time", {1}, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        // A new fixture for each case keeps counters and recorded events from carrying over. It
        // has no weapons, so the two wrapping cases also cover a drop falling due with an empty
        // catalog.
        CoreFixture game(c.levelsPerWorld);
        PlayerData& progress = game.progress.value;
        progress.currentWorldFromPool = c.world;
        progress.currentLevelInWorld = c.level;
        progress.levelProgress = 7;
        progress.currentMoney = 1000;
        // Must be read before the win, which moves the counters that select the current level. In
        // the third case the won level pays 201, while the level they point to afterwards pays
        // 100.
        const int pays = game.core->CurrentLevelData().moneyDrop;

        game.core->LevelWasWin();

        EXPECT_EQ(progress.currentWorldFromPool, c.nextWorld);
        EXPECT_EQ(progress.currentLevelInWorld, c.nextLevel);
        EXPECT_EQ(game.core->NewDropRequired(), c.drop);
        EXPECT_EQ(progress.levelProgress, 8) << "levels won never wrap";
        EXPECT_EQ(progress.currentMoney, 1000 + pays)
            << "the won level's money, not the next one's";
        // Calling back() on an empty list is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(game.Reporter().Events().empty());
        const sdk::AnalyticsEvent& finish = game.Reporter().Events().back();
        EXPECT_EQ(finish.name, "level_finish");
    }
}

TEST(GameCoreWin, ALevelWithoutAuthoredMoneyPays550) {
    CoreFixture game({1});
    // Replaces the entry that Table filled in with 100, leaving the money at LevelData's own
    // default.
    game.core->worlds[0].levels[0] = LevelData{};
    game.core->LevelWasWin();
    EXPECT_EQ(game.progress.value.currentMoney, 550);
}

TEST(GameCoreWorlds, ALevelEntryMustNameALevelSceneNotTheBaseScene) {
    struct Case {
        // Kept as text because it is pasted unquoted into the JSON below, where it becomes a
        // number.
        const char* sceneID;
        const char* error; ///< empty: read without an error
    };
    const Case cases[] = {
        {"1", ""},
        {"0", "base.scene.json: /objects/0/behaviours/0/fields/worlds/0/levels/1/sceneID: "
              "expected the build index of a level scene (1 or more), found 0"},
        {"-3", "base.scene.json: /objects/0/behaviours/0/fields/worlds/0/levels/1/sceneID: "
               "expected the build index of a level scene (1 or more), found -3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneID);
        GameCore core;
        // For "0" this builds {"worlds": [{"levels": [{"sceneID": 1}, {"sceneID": 0}]}]}. The
        // valid first entry puts the tested one at index 1, which is why the expected paths end in
        // levels/1/sceneID.
        const std::string fields =
            std::string(R"({"worlds": [{"levels": [{"sceneID": 1}, {"sceneID": )") + c.sceneID +
            "}]}]}";
        const engine::ContentErrors errors = tapstrike::testing_support::ReadAuthoredFields(
            core, fields, "base.scene.json", "/objects/0/behaviours/0/fields");
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        } else {
            ASSERT_EQ(errors.size(), 1u) << engine::FormatErrors(errors);
            EXPECT_EQ(errors[0].Text(), c.error);
        }
    }
}

TEST(GameCoreLoss, PercentCompleteIsTheIntegerPartOfTheShareKilled) {
    struct Case {
        int killed, onLevel, percent;
    };
    // Fractions are cut off, not rounded: 2 of 3 is 66.67 percent and gives 66. A level with no
    // enemies gives 0 whatever the kill count, so there is no division by zero.
    const Case cases[] = {{3, 4, 75},  {0, 4, 0}, {1, 3, 33}, {2, 3, 66},
                          {4, 4, 100}, {0, 0, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.killed) + " of " + std::to_string(c.onLevel));
        EXPECT_EQ(GameCore::LossPercentComplete(c.killed, c.onLevel), c.percent);
    }
}

TEST(GameCoreLoss, ALossLeavesTheCountersAlone) {
    CoreFixture game({3});
    PlayerData& progress = game.progress.value;
    // The middle of three levels, so a step forward (2) and a reset (0) would both show. Paying
    // this level's 101 would likewise turn the 40 into 141.
    progress.currentLevelInWorld = 1;
    progress.currentMoney = 40;
    game.core->LevelWasLose();
    EXPECT_EQ(progress.currentLevelInWorld, 1);
    EXPECT_EQ(progress.levelProgress, 0);
    EXPECT_EQ(progress.currentMoney, 40);
    EXPECT_FALSE(game.core->NewDropRequired());
}

TEST(GameCoreWeapons, ADropUnlocksAndEquipsTheFirstLockedWeaponInCatalogOrder) {
    CoreFixture game({1}, 3);
    game.Weapon(0).isAvalable = true;
    game.progress.value.currentWeapon = game.core->allGuns[0];

    // Asking for the icon only looks ahead: the drop that follows still finds weapon 1 locked and
    // unlocks it.
    EXPECT_EQ(game.core->NextWeaponSprite().Name(), "Icon1");
    game.core->DropNewWeaponOpenMenuAndEquip();
    EXPECT_TRUE(game.Weapon(1).isAvalable);
    EXPECT_FALSE(game.Weapon(2).isAvalable);
    EXPECT_EQ(game.progress.value.currentWeapon.Get(), &game.Weapon(1));
    EXPECT_EQ(game.core->NextWeaponSprite().Name(), "Icon2");
}

TEST(GameCoreWeapons, WithEveryWeaponUnlockedADropDoesNothingAndTheIconIsTheFirst) {
    CoreFixture game({1}, 2);
    game.Weapon(0).isAvalable = true;
    game.Weapon(1).isAvalable = true;
    // The last weapon is equipped, not the first, so a drop that fell back to the start of the
    // catalog would be noticed.
    game.progress.value.currentWeapon = game.core->allGuns[1];

    game.core->DropNewWeaponOpenMenuAndEquip();
    EXPECT_EQ(game.progress.value.currentWeapon.Get(), &game.Weapon(1));

    // Clears earlier messages so that the "0" checked below can only come from the icon lookup.
    game.engine.GetLog().ClearCapture();
    EXPECT_EQ(game.core->NextWeaponSprite().Name(), "Icon0");
    EXPECT_TRUE(game.engine.GetLog().HasInfo("0"));
}

TEST(GameCoreWeapons, TheWinCompletingTheLastWorldHandsOutTheWeaponAndProceedOnlyMovesOn) {
    // The second weapon is there to expose an extra drop: if either call to ProceedToNextLevel
    // handed one out, weapon 1 would be unlocked.
    CoreFixture game({1}, 2);
    game.core->LevelWasWin(); // the only level of the only world: the campaign's reward
    EXPECT_TRUE(game.Weapon(0).isAvalable) << "unlocked with the win, before any Next";
    EXPECT_EQ(game.progress.value.currentWeapon.Get(), &game.Weapon(0)) << "and equipped";
    EXPECT_FALSE(game.Weapon(1).isAvalable);
    ASSERT_TRUE(game.core->NewDropRequired()) << "its screen waits for Next";

    // Settles the pending drop and starts the move. The test runs no frames of its own, so the
    // move is still under way when the second press comes.
    game.core->ProceedToNextLevel();
    EXPECT_FALSE(game.Weapon(1).isAvalable) << "Next hands out nothing more";
    EXPECT_FALSE(game.core->NewDropRequired());
    EXPECT_TRUE(game.core->MovingToNextLevel());

    game.core->ProceedToNextLevel(); // a second press while moving does nothing
    EXPECT_FALSE(game.Weapon(1).isAvalable);
    EXPECT_TRUE(game.engine.GetLog().HasInfo("false"));
    EXPECT_TRUE(game.engine.GetLog().HasInfo("true"));
}

} // namespace
} // namespace game
