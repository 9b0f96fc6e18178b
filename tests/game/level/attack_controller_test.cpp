// A tap becomes a throw: at the body part struck (with the exact point), at a point of the
// floor (with the floor as the struck object) or 1000 units into the sky; only on the frame of
// the press, only while the level runs, and only with a weapon in the hand.
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene.h"
#include "game/characters/player.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

constexpr int TapsScene = 2;

struct TapsFixture : GameTestEngine {
    engine::Scene* scene = nullptr;
    TapsFixture() : GameTestEngine(FixtureFolder("level")) {
        scene = &LoadScene(TapsScene);
        engine.Frame(FrameSeconds); // the first weapon is created in the hand
    }
    [[nodiscard]] Player& ThePlayer() const { return *LevelController::instance->player; }
    /// Weapons that have left the hand (no parent).
    [[nodiscard]] std::vector<WeaponLogic*> Thrown() const {
        std::vector<WeaponLogic*> thrown;
        for (WeaponLogic* weapon : scene->FindBehaviours<WeaponLogic>()) {
            if (!weapon->Object().Parent()) thrown.push_back(weapon);
        }
        return thrown;
    }
    /// Taps `pixels` and runs the frame of the press.
    void TapNow(const engine::Vec2& pixels) {
        Pointer().TapAt(engine.GetTime().FrameCount() + 1, pixels);
        engine.Frame(FrameSeconds);
    }
};

TEST(AttackController, ATapThrowsAtTheBodyPartTheFloorPointOrTheSky) {
    struct Case {
        const char* story;
        engine::Vec2 pixels;
        const char* struck; // name of the struck object, or nullptr for the sky
        bool specific;
    };
    const Case cases[] = {
        {"the enemy's head: at that body part", {540, 960}, "Head", true},
        {"the enemy's body", {540, 920}, "Body", true},
        {"the floor: at its point, the floor recorded", {540, 300}, "Floor", false},
        {"the sky: 1000 units along the ray", {540, 1800}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        TapsFixture game;
        LevelController::instance->startGame = true;
        ASSERT_TRUE(game.ThePlayer().weaponInHands.IsAlive());

        const engine::Ray ray = GameplayCamera::main()->ScreenPointToRay(c.pixels);
        const auto expected = game.engine.Module<engine::PhysicsWorld>().RayCast(ray);
        game.engine.GetLog().ClearCapture();
        game.TapNow(c.pixels);

        const std::vector<WeaponLogic*> thrown = game.Thrown();
        ASSERT_EQ(thrown.size(), 1u) << "the weapon leaves the hand in the frame of the tap";
        const WeaponLogic& weapon = *thrown.front();
        EXPECT_EQ(weapon.IsSpecific(), c.specific);
        EXPECT_FLOAT_EQ(weapon.speed, 85.0f);
        if (!c.struck) {
            ASSERT_FALSE(expected.has_value());
            EXPECT_TRUE(weapon.specificTarget.IsEmpty());
            EXPECT_NEAR(glm::distance(weapon.target, ray.PointAt(1000.0f)), 0.0f, 1e-2f);
            continue;
        }
        ASSERT_TRUE(expected.has_value());
        ASSERT_TRUE(weapon.specificTarget.IsAlive());
        EXPECT_EQ(weapon.specificTarget->Name(), c.struck);
        if (c.specific) {
            EXPECT_NEAR(glm::distance(weapon.Hit(), expected->point), 0.0f, 1e-4f)
                << "the exact point";
            EXPECT_TRUE(game.engine.GetLog().HasInfo(c.struck)) << "the struck collider is logged";
        } else {
            EXPECT_NEAR(glm::distance(weapon.target, expected->point), 0.0f, 1e-4f);
        }
    }
}

TEST(AttackController, TapsCountOnlyWhileTheLevelRunsOnThePressAndWithAWeaponInHand) {
    TapsFixture game;
    const engine::Vec2 sky{540, 1800};

    game.TapNow(sky);
    EXPECT_TRUE(game.Thrown().empty()) << "the level has not started";

    LevelController::instance->startGame = true;
    game.Pointer().PressAt(game.engine.GetTime().FrameCount() + 1, sky);
    game.engine.Frame(FrameSeconds);
    EXPECT_EQ(game.Thrown().size(), 1u);
    game.Run(0.5); // held down past the refill: still one throw
    EXPECT_EQ(game.Thrown().size(), 1u);
    game.Pointer().ReleaseAt(game.engine.GetTime().FrameCount() + 1);
    game.engine.Frame(FrameSeconds);

    game.TapNow(sky);
    EXPECT_EQ(game.Thrown().size(), 2u);
    game.Run(0.1);
    game.TapNow(sky);
    EXPECT_EQ(game.Thrown().size(), 2u) << "inside timeBetweenShoots the hand is empty";
}

} // namespace
} // namespace game::testing
