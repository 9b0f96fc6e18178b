// The level end's bookkeeping: every third enemy death and every fifth weapon hit show their
// emoji, a cleared wave frees its hostages (again on every later report), a hostage's death
// loses the level even when no enemy is left, and the first of a win and a loss is the level's
// one result.
#include "engine/scene/scene.h"
#include "game/characters/human.h"
#include "game/flow/game_core.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace game::testing {
namespace {

constexpr int WavesScene = 0;

/// The waves fixture with a game core that only holds the emoji pools and the world table (its
/// flow is switched off, so nothing loads).
struct EndFixture : GameTestEngine {
    engine::StoredAsset<PlayerData> progress{"Progress"};
    GameCore* core = nullptr;

    EndFixture() : GameTestEngine(FixtureFolder("level")) {
        engine::SceneObject& managers = engine.CreateObject("Managers");
        managers.SetActive(false);
        core = &managers.AddBehaviour<GameCore>();
        core->SetEnabled(false);
        managers.SetActive(true);
        core->playerData = engine::AssetRef<PlayerData>(progress);
        core->worlds = {WorldData{{LevelData{}}}};
        core->killedEnemyEmojies = {engine::TemplateRef{"FixtureEmoji"}};
        core->hitEmojies = {engine::TemplateRef{"FixtureEmoji"}};
        LoadScene(WavesScene);
        LevelController::instance->startGame = true;
    }
    [[nodiscard]] LevelController& Level() const { return *LevelController::instance; }
    [[nodiscard]] LevelInfo& Wave(int i) const {
        return Level().CurrentPattern().levelIterations[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] Human& Character(int wave, int i) const {
        return *Wave(wave).humans[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] static std::size_t Emoji(const Human& human) {
        return human.emojiSpawnPos->ChildCount();
    }
    void Kill(Human& human) {
        human.GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    }
    /// The "result" of every "level_finish" reported, in order.
    [[nodiscard]] std::vector<std::string> Finishes() {
        std::vector<std::string> results;
        for (const auto& event : Reporter().Events()) {
            if (event.name != "level_finish") continue;
            for (const auto& parameter : event.parameters) {
                if (parameter.name == "result")
                    results.push_back(std::get<std::string>(parameter.value));
            }
        }
        return results;
    }
};

TEST(LevelEnd, EveryThirdDeathShowsKilledAndEveryFifthHitShowsHit) {
    EndFixture game;
    Human& hostage = game.Character(1, 0);
    for (int hit = 1; hit <= 10; ++hit) {
        game.Level().HumanWeaponHitEmoji(hostage);
        EXPECT_EQ(game.Emoji(hostage), static_cast<std::size_t>(hit / 5)) << "after hit " << hit;
    }
    EXPECT_EQ(game.Level().weaponHitCount, 0);

    Human& third = game.Character(1, 1);
    game.Kill(game.Character(0, 0));
    game.Kill(game.Character(0, 1));
    EXPECT_EQ(game.Level().CurrentKilled(), 2);
    game.Kill(third); // an enemy of a later wave counts too
    EXPECT_EQ(game.Emoji(third), 1u);
    EXPECT_EQ(game.Level().CurrentKilled(), 0);
}

TEST(LevelEnd, AClearedWaveFreesItsHostagesOnEveryReport) {
    EndFixture game;
    // Walk the level to wave 1 by clearing wave 0 as soon as it is reached.
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (game.Wave(0).playerReach && !game.Wave(0).allEnemiesKilled) {
                game.Kill(game.Character(0, 0));
                game.Kill(game.Character(0, 1));
            }
            return game.Wave(1).playerReach;
        },
        10.0));
    Human& hostageA = game.Character(1, 0);
    Human& hostageB = game.Character(1, 2);
    EXPECT_FALSE(hostageA.isFree);
    game.Kill(game.Character(1, 1));
    EXPECT_TRUE(game.Wave(1).allEnemiesKilled);
    EXPECT_TRUE(hostageA.isFree && hostageB.isFree);
    EXPECT_FALSE(hostageA.actEnded) << "freed hostages show their relief next";

    hostageA.isFree = false;
    game.Level().CalculateKills(nullptr);
    EXPECT_TRUE(hostageA.isFree) << "a later report frees them again";
}

TEST(LevelEnd, AHostageDeathLosesTheLevelEvenWithEveryEnemyDead) {
    EndFixture game;
    for (int w = 0; w < 2; ++w) {
        for (auto& human : game.Wave(w).humans) {
            if (human && human->humanType == HumanType::Enemy) game.Kill(*human);
        }
    }
    ASSERT_TRUE(game.Level().startGame);
    game.Level().CalculateKills(&game.Character(1, 0));
    EXPECT_FALSE(game.Level().startGame);
    ASSERT_FALSE(game.Reporter().Events().empty());
    EXPECT_EQ(game.Reporter().Events().back().name, "level_finish");
}

TEST(LevelEnd, TheFirstOfAWinAndALossIsTheLevelsOneResult) {
    enum class Late { HostageHitInFlightOut, LossInFlightOut, ArrivalAfterLoss };
    struct Case {
        const char* story;
        Late late;
        const char* result;
    };
    const Case cases[] = {
        // No second-chance window here: a hit that counted would kill the hostage at once.
        {"a weapon reaches a hostage being flown out", Late::HostageHitInFlightOut, "win"},
        {"a loss comes while the hostages are flown out", Late::LossInFlightOut, "win"},
        {"the player reaches the evacuation point after a loss", Late::ArrivalAfterLoss, "lose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        EndFixture game;
        const int money = game.core->playerData->currentMoney;
        Human& hostageA = game.Character(1, 0);
        Human& hostageB = game.Character(1, 2);
        const engine::Ref<Human> flownA(hostageA);
        const engine::Ref<Human> flownB(hostageB);
        if (c.late == Late::ArrivalAfterLoss) {
            game.Level().Lose();
            game.Level().Win();
        } else {
            game.Level().Win();
            game.Run(0.2); // the first hostage is on its way, the second waits
            ASSERT_TRUE(flownB.IsAlive());
            if (c.late == Late::HostageHitInFlightOut) {
                game.Kill(hostageB);
                EXPECT_TRUE(hostageB.alive) << "an evacuated hostage takes no hit";
                EXPECT_FLOAT_EQ(game.engine.GetTime().TimeScale(), 1.0f);
            } else {
                game.Level().Lose();
            }
        }
        game.Run(5.0);

        EXPECT_EQ(game.Finishes(), std::vector<std::string>{c.result});
        EXPECT_TRUE(game.Level().LevelHasEnded());
        const bool won = std::string(c.result) == "win";
        EXPECT_EQ(game.core->playerData->currentMoney, won ? money + LevelData{}.moneyDrop : money);
        EXPECT_EQ(flownA.IsGone() && flownB.IsGone(), won) << "flown out on a win only";
    }
}

} // namespace
} // namespace game::testing
