// The rescue helicopter (fixture scene "waves" with a helicopter added under its land): it waits
// where it is placed, is sent for once only the last wave is left, hovers side on over the pad
// with its rope down, each hostage climbs the rope in the time the flight would have taken, and
// the win is reported as the last one is aboard, while the helicopter flies off the way it faced;
// in the shipped first level all of it happens in the player's view, and on time.
#include "engine/render_data/screen.h"
#include "engine/scene/scene.h"
#include "game/characters/human.h"
#include "game/flow/game_core.h"
#include "game/level/level_controller.h"
#include "game/level/rescue_helicopter.h"
#include "tests/game/flow/game_test_engine.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace game::testing {
namespace {

constexpr int WavesScene = 0;
const engine::Vec3 Pad(-40, 0, 8); // the fixture's moveEvacPos
using Phase = RescueHelicopter::Phase;

/// The waves level, not yet started, with a game core that reports its end (its flow off, so
/// nothing loads) and a helicopter placed 20 units beyond the pad, nose along -x.
struct RescueFixture : GameTestEngine {
    engine::StoredAsset<PlayerData> progress{"Progress"};
    RescueHelicopter* lift = nullptr;

    explicit RescueFixture(float comeSeconds = 1.0f) : GameTestEngine(FixtureFolder("level")) {
        engine::SceneObject& managers = engine.CreateObject("Managers");
        managers.SetActive(false);
        auto& core = managers.AddBehaviour<GameCore>();
        core.SetEnabled(false);
        managers.SetActive(true);
        core.playerData = engine::AssetRef<PlayerData>(progress);
        core.worlds = {WorldData{{LevelData{}}}};
        LoadScene(WavesScene);

        engine::SceneObject& body =
            engine.CreateObject("Helicopter", Level().CurrentPattern().levelLand.Get());
        body.SetPosition({-60, 6, 8});
        body.SetEulerAngles({0, 180, 0});
        engine::SceneObject& rope = engine.CreateObject("Rope", &body);
        rope.SetLocalPosition({0.2f, -1.0f, 0.0f});
        rope.SetLocalScale({0.05f, 0.2f, 0.05f});
        lift = &body.AddBehaviour<RescueHelicopter>();
        lift->rope = rope;
        lift->comeSeconds = comeSeconds;
        engine.Frame(FrameSeconds); // its start step takes the placed pose
    }
    [[nodiscard]] LevelController& Level() const { return *LevelController::instance; }
    [[nodiscard]] LevelInfo& Wave(int i) const {
        return Level().CurrentPattern().levelIterations[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] Human& Character(int wave, int i) const {
        return *Wave(wave).humans[static_cast<std::size_t>(i)];
    }
    [[nodiscard]] double Now() const { return engine.GetTime().GameTime(); }
    [[nodiscard]] engine::Vec3 Nose() const {
        return lift->Object().Rotation() * engine::Vec3(1, 0, 0);
    }
    [[nodiscard]] int Finishes() {
        int count = 0;
        for (const auto& event : Reporter().Events())
            count += event.name == "level_finish" ? 1 : 0;
        return count;
    }
};

float Horizontal(const engine::Vec3& a, const engine::Vec3& b) {
    return glm::distance(engine::Vec3(a.x, 0, a.z), engine::Vec3(b.x, 0, b.z));
}

TEST(RescueHelicopter, ComesOverThePadSideOnLetsItsRopeDownAndLeavesTheWayItWasPlacedFacing) {
    RescueFixture game(2.0f);
    RescueHelicopter& lift = *game.lift;
    const engine::Vec3 home = lift.Object().Position();
    const engine::Vec3 homeNose = game.Nose();
    game.Run(1.0);
    EXPECT_EQ(lift.CurrentPhase(), Phase::Waiting);
    EXPECT_EQ(lift.Object().Position(), home) << "it waits where it is placed";
    EXPECT_LT(lift.RopeLength(), 0.5f) << "rope rolled up";

    lift.CallIn(Pad);
    lift.CallIn({100, 0, 100}); // already on its way: changes nothing
    game.Run(1.0);
    EXPECT_EQ(lift.CurrentPhase(), Phase::Coming);
    ASSERT_TRUE(game.RunUntil([&] { return lift.RopeIsDown(); }, 3.0));
    EXPECT_LT(glm::distance(lift.Object().Position(), Pad + engine::Vec3(0, lift.hoverHeight, 0)),
              0.1f);
    EXPECT_NEAR(engine::AngleBetween(game.Nose(), homeNose), 90.0f, 1.0f) << "side on";
    EXPECT_LT(Horizontal(lift.RopeFoot(), Pad), 0.25f);
    EXPECT_NEAR(lift.RopeFoot().y, 0.05f, 0.1f) << "the rope reaches down to the pad";
    EXPECT_NEAR(lift.RopeHold().y, lift.Object().Position().y + lift.ropeTop, 1e-4f);

    game.engine.GetTime().SetTimeScale(0.0f);
    const engine::Vec3 frozen = lift.Object().Position();
    game.Run(1.0);
    EXPECT_EQ(lift.Object().Position(), frozen) << "it keeps game time";
    game.engine.GetTime().SetTimeScale(1.0f);

    const float ropeDown = lift.RopeLength();
    lift.FlyOff();
    game.Run(1.0);
    EXPECT_EQ(lift.CurrentPhase(), Phase::Leaving);
    EXPECT_LT(lift.RopeLength(), ropeDown) << "reeled in";
    EXPECT_GT(lift.Object().Position().y, frozen.y + 1.0f) << "climbing away";
    ASSERT_TRUE(game.RunUntil([&] { return lift.CurrentPhase() == Phase::Gone; }, 15.0));
    EXPECT_FALSE(lift.Object().ActiveSelf()) << "switched off once far away";
    const engine::Vec3 away = lift.Object().Position() - Pad;
    EXPECT_LT(engine::AngleBetween(engine::Vec3(away.x, 0, away.z), homeNose), 35.0f);
}

TEST(LevelEnd, WithAHelicopterEachHostageClimbsItsRopeAndTheWinComesAsTheLastIsAboard) {
    struct Case {
        const char* story;
        float comeSeconds;
        bool ropeLate; // the first hostage reaches the pad before the rope is down
    };
    const Case cases[] = {
        {"the helicopter is over the pad in time", 0.5f, false},
        {"the helicopter is still on its way", 6.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        RescueFixture game(c.comeSeconds);
        RescueHelicopter& lift = *game.lift;
        game.Level().startGame = true;
        // Clear every wave as it is reached; the helicopter is sent for once wave 1, the last
        // with enemies before the final one, is cleared.
        double waveOneCleared = -1.0;
        ASSERT_TRUE(game.RunUntil(
            [&] {
                if (!game.Wave(1).allEnemiesKilled) {
                    EXPECT_EQ(lift.CurrentPhase(), Phase::Waiting);
                } else if (waveOneCleared < 0.0) {
                    waveOneCleared = game.Now();
                } else if (game.Now() - waveOneCleared > 0.05) {
                    EXPECT_NE(lift.CurrentPhase(), Phase::Waiting) << "sent for at once";
                }
                for (int w = 0; w < 3; ++w) {
                    if (!game.Wave(w).playerReach) continue;
                    for (auto& human : game.Wave(w).humans) {
                        if (human && human->humanType == HumanType::Enemy && human->alive)
                            human->GetDamageAndCheckAlive(1000.0f, nullptr, false,
                                                          engine::Vec3(0.0f));
                    }
                }
                return !game.Level().startGame;
            },
            20.0));
        EXPECT_NE(lift.CurrentPhase(), Phase::Waiting);

        Human& first = game.Character(1, 0);
        Human& second = game.Character(1, 2);
        const engine::Ref<Human> firstRef(first);
        const engine::Ref<Human> secondRef(second);
        const engine::Vec3 secondHome = second.Object().Position();
        ASSERT_TRUE(
            game.RunUntil([&] { return Horizontal(first.Object().Position(), Pad) < 0.2f; }, 1.0));
        EXPECT_EQ(lift.RopeIsDown(), !c.ropeLate);

        // At the pad it waits for the rope, then climbs it: on the rope, always upwards, for as
        // long as the flight lasts; the second hostage stays where it is until the first is in.
        double climbStart = -1.0;
        float lastHeight = 0.0f;
        ASSERT_TRUE(game.RunUntil(
            [&] {
                if (firstRef.IsGone()) return true;
                const engine::Vec3 at = first.Object().Position();
                if (!lift.RopeIsDown()) {
                    EXPECT_LT(at.y, 1e-4f) << "climbing before the rope is down";
                    EXPECT_FLOAT_EQ(game.Level().time, 0.0f);
                } else {
                    if (climbStart < 0.0) climbStart = game.Now();
                    EXPECT_GE(at.y, lastHeight - 1e-4f) << "only upwards";
                    EXPECT_LT(at.y, lift.RopeHold().y) << "below the cabin floor";
                    if (at.y > 0.3f) {
                        EXPECT_LT(Horizontal(at, lift.RopeFoot()), 0.05f) << "on the rope";
                    }
                    lastHeight = at.y;
                }
                EXPECT_EQ(second.Object().Position(), secondHome);
                return false;
            },
            10.0));
        EXPECT_NEAR(game.Now() - climbStart, 1.0 / 1.5, 0.08);
        EXPECT_GT(lastHeight, 1.0f);
        EXPECT_EQ(lift.Aboard(), 1);
        EXPECT_EQ(game.Finishes(), 0);

        // The win is reported as the last one is aboard, and the helicopter leaves with it.
        ASSERT_TRUE(game.RunUntil(
            [&] {
                if (secondRef.IsAlive()) {
                    EXPECT_EQ(game.Finishes(), 0);
                    EXPECT_NE(lift.CurrentPhase(), Phase::Leaving);
                }
                return secondRef.IsGone();
            },
            3.0));
        EXPECT_EQ(lift.Aboard(), 2);
        ASSERT_TRUE(game.RunUntil([&] { return game.Finishes() == 1; }, 0.05))
            << "the win is reported at the next physics step";
        EXPECT_EQ(lift.CurrentPhase(), Phase::Leaving);
    }
}

TEST(ShippedEvacuation, TheFirstLevelsHelicopterIsOverThePadInTimeAndInViewAsEachHostageClimbs) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    GameCore::instance->ActivateGameLevel();
    LevelController& level = *LevelController::instance;
    const engine::Ref<RescueHelicopter> lift(level.PatternHelicopter());
    ASSERT_TRUE(lift) << "the pattern's land holds the helicopter";
    std::vector<engine::Ref<Human>> hostages;
    for (Human* human : level.HumansOnLevel())
        if (human->humanType == HumanType::Hostage) hostages.emplace_back(human);
    ASSERT_FALSE(hostages.empty());
    const engine::Vec3 pad = level.CurrentPattern().evacuationZone.moveEvacPos->Position();
    ASSERT_TRUE(game.Play([&] { return !level.startGame; }, 90.0));
    ASSERT_TRUE(level.LevelHasEnded());

    const engine::Vec2 screen = game.engine.Module<engine::Screen>().Size();
    const auto inView = [&](const engine::Vec3& world) {
        const engine::Camera* camera = GameplayCamera::main();
        const engine::Vec3 p = camera ? camera->WorldToScreenPoint(world) : engine::Vec3(-1.0f);
        return p.z > 0.0f && p.x > 0.0f && p.x < screen.x && p.y > 0.0f && p.y < screen.y;
    };
    int climbs = 0;
    bool onThePad = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            for (const engine::Ref<Human>& hostage : hostages) {
                const Human* h = hostage.Get();
                if (!h) continue;
                const engine::Vec3 at = h->Object().Position();
                if (!onThePad && Horizontal(at, pad) < 0.2f) {
                    onThePad = true;
                    EXPECT_TRUE(lift->RopeIsDown()) << "the first hostage waits for the rope";
                }
                if (at.y > 0.3f) {
                    ++climbs;
                    EXPECT_TRUE(inView(at + engine::Vec3(0, 1, 0))) << "a climb out of view";
                    EXPECT_TRUE(inView(lift->Object().Position())) << "the helicopter out of view";
                }
            }
            return game.Progress().levelProgress == 1;
        },
        20.0));
    EXPECT_GT(climbs, 0);
    EXPECT_EQ(lift->Aboard(), static_cast<int>(hostages.size()));
    EXPECT_EQ(lift->CurrentPhase(), RescueHelicopter::Phase::Leaving);
}

} // namespace
} // namespace game::testing
