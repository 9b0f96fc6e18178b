// What makes a wave hard, as authored on the wave, its enemies and its hostages: the enemies'
// walking speed and time to the blow, how many walk at once, their sidestep while they walk, and
// a hostage pacing among them. A small scene is written per case (one wave of three enemies and
// a hostage, no game core), since the wave's settings take effect as the level is set up.
#include "engine/assets/json_field_reader.h"
#include "game/characters/enemy.h"
#include "game/characters/hostage.h"
#include "game/characters/player.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace game::testing {
namespace {

/// The player stops at x -5 (within 0.1); the enemies stand 10 units further on at z -3, 0, 3
/// (the middle one listed first) and walk at 2 units/s of their own; the hostage stands between
/// them and paces to z 4.5 when asked to. `wave` is spliced into the wave's record.
std::string SceneText(const std::string& wave) {
    return R"({"objects": [
  {"id": "player", "name": "Player", "tag": "Player", "rotation": [0, 270, 0],
   "behaviours": [{"type": "Player", "fields": {"humanType": "Player", "speed": 5, "distanceRangeMove": 0.1}}],
   "children": [{"id": "camera", "name": "Camera", "position": [0, 1.5, 0],
                 "behaviours": [{"type": "Camera"}, {"type": "GameplayCamera", "fields": {"_main": "camera"}}]}]},
  {"id": "land", "name": "Land", "children": [
    {"id": "start", "name": "Start", "rotation": [0, 270, 0]},
    {"id": "stop", "name": "Stop", "position": [-5, 0, 0]},
    {"id": "evacuation", "name": "Evacuation", "position": [-7, 0, 0]},
    {"id": "es", "name": "Evac start", "position": [-30, 0, 1]},
    {"id": "em", "name": "Evac move", "position": [-32, 0, 1]},
    {"id": "ee", "name": "Evac end", "position": [-40, 4, 1]},
    {"id": "paceEnd", "name": "Pace end", "position": [-16, 0, 4.5]},
    {"id": "middle", "name": "Middle", "position": [-15, 0, 0],
     "behaviours": [{"type": "Enemy", "fields": {"humanType": "Enemy", "speed": 2}}]},
    {"id": "left", "name": "Left", "position": [-15, 0, -3],
     "behaviours": [{"type": "Enemy", "fields": {"humanType": "Enemy", "speed": 2}}]},
    {"id": "right", "name": "Right", "position": [-15, 0, 3],
     "behaviours": [{"type": "Enemy", "fields": {"humanType": "Enemy", "speed": 2}}]},
    {"id": "hostage", "name": "Hostage", "position": [-16, 0, 1.5],
     "behaviours": [{"type": "Hostage", "fields": {"humanType": "Hostage", "paceTo": "paceEnd", "paceSpeed": 3}}]}]},
  {"name": "Level", "behaviours": [{"type": "LevelController", "fields": {"player": "player", "levels": [
    {"levelLand": "land", "startPosition": "start", "evacuationPoint": "evacuation",
     "evacuationZone": {"startEvacPos": "es", "moveEvacPos": "em", "endEvacPos": "ee",
                        "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}},
     "levelIterations": [{"humans": ["middle", "left", "right", "hostage"], "reachPlayerPosition": "stop")" +
           wave + R"(}]}]}}]}
]})";
}

/// A content folder holding only that scene.
struct HardWave {
    tapstrike::testing_support::TemporaryDirectory folder;
    std::unique_ptr<GameTestEngine> game;

    explicit HardWave(const std::string& wave) {
        std::filesystem::create_directories(folder.path / "scenes");
        std::ofstream(folder.path / "build.json") << R"({"scenes": ["scenes/hard.scene.json"]})";
        std::ofstream(folder.path / "scenes" / "hard.scene.json") << SceneText(wave);
        game = std::make_unique<GameTestEngine>(folder.path);
        game->LoadScene(0);
        LevelController::instance->startGame = true;
    }
    [[nodiscard]] static LevelInfo& Wave() {
        return LevelController::instance->CurrentPattern().levelIterations[0];
    }
    [[nodiscard]] static Human& Character(int i) {
        return *Wave().humans[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] static int Walking() {
        int walking = 0;
        for (int i = 0; i < 3; ++i)
            walking += Character(i).alive && Character(i).playerInRange ? 1 : 0;
        return walking;
    }
    bool ReachTheStop() const {
        return game->RunUntil([] { return Wave().playerReach; }, 5.0);
    }
};

TEST(WaveDifficulty, TheWavesSettingsChangeHowFastItsEnemiesComeHowManyAndHowTheyWalk) {
    struct Case {
        const char* name;
        const char* wave;   ///< members added to the wave's record
        int walking;        ///< enemies walking once the player is at the stop
        float speed;        ///< units per second the middle enemy walks
        float aside;        ///< its largest sidestep from the straight line
        double blowSeconds; ///< from the arrival to the first blow
    };
    // The middle enemy walks 10.1 - 2 = 8.1 units to come within reach, then counts down.
    const Case cases[] = {
        {"as placed", "", 3, 2.0f, 0.0f, 8.1 / 2.0 + 3.0},
        {"faster", R"(, "enemySpeed": 4)", 3, 4.0f, 0.0f, 8.1 / 4.0 + 3.0},
        {"a quicker blow", R"(, "strikeTime": 1)", 3, 2.0f, 0.0f, 8.1 / 2.0 + 1.0},
        {"sidestepping", R"(, "dodgeWidth": 1)", 3, 2.0f, 1.0f, 8.1 / 2.0 + 3.0},
        {"one at a time", R"(, "comeAtOnce": 1)", 1, 2.0f, 0.0f, 8.1 / 2.0 + 3.0},
        {"two at a time", R"(, "comeAtOnce": 2)", 2, 2.0f, 0.0f, 8.1 / 2.0 + 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HardWave level(c.wave);
        ASSERT_TRUE(level.ReachTheStop());
        GameTestEngine& game = *level.game;
        const double arrived = game.engine.GetTime().GameTime();
        game.engine.Frame(FrameSeconds);
        EXPECT_EQ(HardWave::Walking(), c.walking);

        Human& middle = HardWave::Character(0);
        const float x0 = middle.Object().Position().x;
        float aside = 0.0f;
        game.Run(0.5);
        EXPECT_NEAR((middle.Object().Position().x - x0) / 0.5f, c.speed, 0.1f);
        ASSERT_TRUE(game.RunUntil(
            [&] {
                aside = std::max(aside, std::abs(middle.Object().Position().z));
                return !LevelController::instance->startGame;
            },
            12.0))
            << "the blow ends the level (no second chance here)";
        EXPECT_NEAR(aside, c.aside, 0.05f);
        EXPECT_NEAR(game.engine.GetTime().GameTime() - arrived, c.blowSeconds, 0.15);
    }
}

TEST(WaveDifficulty, EnemiesThatComeOneAtATimeSetOffAsEachWalkerDies) {
    HardWave level(R"(, "comeAtOnce": 1)");
    ASSERT_TRUE(level.ReachTheStop());
    GameTestEngine& game = *level.game;
    game.engine.Frame(FrameSeconds);
    ASSERT_TRUE(HardWave::Character(0).playerInRange);
    EXPECT_FALSE(HardWave::Character(1).playerInRange || HardWave::Character(2).playerInRange);
    EXPECT_TRUE(HardWave::Character(3).playerInRange) << "the hostage sees the player at once";

    const float waiting = HardWave::Character(1).Object().Position().x;
    game.Run(1.0);
    EXPECT_FLOAT_EQ(HardWave::Character(1).Object().Position().x, waiting) << "it waits";
    HardWave::Character(0).GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    EXPECT_TRUE(HardWave::Character(1).playerInRange) << "the next in the list sets off";
    EXPECT_FALSE(HardWave::Character(2).playerInRange);
    game.Run(0.5);
    EXPECT_GT(HardWave::Character(1).Object().Position().x, waiting + 0.5f);
    HardWave::Character(1).GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    EXPECT_TRUE(HardWave::Character(2).playerInRange);
    EXPECT_FALSE(HardWave::Wave().allEnemiesKilled);
}

TEST(WaveDifficulty, APacingHostageWalksToAndFroWhileItsWaveIsFoughtAndStopsWhenFreed) {
    HardWave level("");
    GameTestEngine& game = *level.game;
    Human& hostage = HardWave::Character(3);
    const engine::Vec3 home = hostage.Object().Position();
    ASSERT_TRUE(level.ReachTheStop());
    EXPECT_NEAR(glm::distance(hostage.Object().Position(), home), 0.0f, 1e-4f)
        << "it stands until the player is at its wave";

    // 3.1 units at 3 units/s there, and back.
    float farthest = 0.0f;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            farthest = std::max(farthest, hostage.Object().Position().z);
            return hostage.Object().Position().z < farthest - 1.0f;
        },
        3.0))
        << "it turns back";
    EXPECT_NEAR(farthest, 4.5f, 0.1f);
    EXPECT_FLOAT_EQ(hostage.AnimT(), 0.5f) << "walking";

    for (int i = 0; i < 3; ++i)
        HardWave::Character(i).GetDamageAndCheckAlive(1000.0f, nullptr, false, engine::Vec3(0.0f));
    ASSERT_TRUE(hostage.isFree);
    game.engine.Frame(FrameSeconds);
    const engine::Vec3 freed = hostage.Object().Position();
    game.Run(0.5);
    EXPECT_NEAR(glm::distance(hostage.Object().Position(), freed), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hostage.AnimT(), 0.0f) << "it stands once freed";
}

TEST(WaveDifficulty, ANegativeSettingIsAContentErrorAtItsMember) {
    struct Case {
        const char* fields;
        const char* member; ///< empty: read without an error
    };
    const Case waveCases[] = {
        {R"({"enemySpeed": 3, "strikeTime": 2, "dodgeWidth": 1, "comeAtOnce": 2})", ""},
        {R"({"enemySpeed": -1})", "/enemySpeed"},
        {R"({"strikeTime": -0.5})", "/strikeTime"},
        {R"({"dodgeWidth": -1})", "/dodgeWidth"},
        {R"({"comeAtOnce": -2})", "/comeAtOnce"},
    };
    for (const Case& c : waveCases) {
        SCOPED_TRACE(c.fields);
        engine::ContentErrors errors;
        engine::FieldReadContext context;
        context.file = "level.scene.json";
        context.errors = &errors;
        LevelInfo wave;
        engine::ReadFields(
            engine::Json::parse(c.fields), "/wave", context,
            [&](engine::FieldVisitor& v) { wave.Fields(v); }, "LevelInfo");
        if (std::string(c.member).empty()) {
            EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        } else {
            ASSERT_EQ(errors.size(), 1u) << engine::FormatErrors(errors);
            EXPECT_NE(errors[0].Text().find(std::string("/wave") + c.member), std::string::npos)
                << errors[0].Text();
        }
    }
}

} // namespace
} // namespace game::testing
