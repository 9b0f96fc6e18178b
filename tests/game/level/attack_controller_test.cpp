// A tap becomes a throw: at the body part struck (with the exact point), at a point of the
// floor (with the floor as the struck object) or 1000 units into the sky; only on the frame of
// the press, only while the level runs, only with a weapon in the hand, and never when the
// press was on a control.
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "game/ads/second_chance.h"
#include "game/characters/player.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/flow/game_test_engine.h"
#include "tests/game/flow/shipped_game.h"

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

TEST(AttackController, ATapOnTheWeaponInTheOwnHandIsAThrowPastIt) {
    // Were the player's own weapon its target, it would fly at itself and be parented to itself.
    TapsFixture game;
    LevelController::instance->startGame = true;
    WeaponLogic* held = game.ThePlayer().weaponInHands.Get();
    ASSERT_NE(held, nullptr);
    engine::SceneObject& grip = game.engine.CreateObject("Grip", &held->Object());
    grip.AddBehaviour<engine::BoxCollider>().size = engine::Vec3(0.3f);
    game.engine.Frame(FrameSeconds);
    const engine::Vec3 screen = GameplayCamera::main()->WorldToScreenPoint(grip.Position());
    const engine::Vec2 pixels{screen.x, screen.y};
    const engine::Ray ray = GameplayCamera::main()->ScreenPointToRay(pixels);
    const auto struck = game.engine.Module<engine::PhysicsWorld>().RayCast(ray);
    ASSERT_TRUE(struck && struck->object == &grip) << "the tap meets the weapon in the hand";

    game.TapNow(pixels);
    const std::vector<WeaponLogic*> thrown = game.Thrown();
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_FALSE(thrown.front()->IsSpecific());
    EXPECT_NEAR(glm::distance(thrown.front()->target, ray.PointAt(1000.0f)), 0.0f, 1e-2f);
    game.Run(0.5); // its flight goes on without a loop
    EXPECT_EQ(thrown.front()->Object().Parent(), nullptr);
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

TEST(AttackController, APressOnAControlIsNoThrowAtWhatLiesBehindIt) {
    TapsFixture game;
    LevelController::instance->startGame = true;
    // A control over the enemy's head, as a window's continue control may be.
    engine::SceneObject& canvas = game.engine.CreateObject("Window");
    canvas.AddBehaviour<engine::Canvas>();
    engine::SceneObject& control = game.engine.CreateObject("Continue", &canvas);
    auto& rect = control.AddBehaviour<engine::RectLayout>();
    rect.anchorMin = rect.anchorMax = engine::Vec2(0.0f);
    rect.offset = {540, 960};
    rect.size = {200, 200};
    control.AddBehaviour<engine::Image>();
    auto& button = control.AddBehaviour<engine::Button>();
    int clicks = 0;
    button.AddClickListener([&] { ++clicks; });

    game.TapNow({540, 960});
    EXPECT_TRUE(game.Thrown().empty()) << "the control took the press";
    game.engine.Frame(FrameSeconds); // the release clicks it
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(game.ThePlayer().weaponInHands.IsAlive());

    game.TapNow({540, 1800}); // beside the control
    EXPECT_EQ(game.Thrown().size(), 1u);
    game.engine.Frame(FrameSeconds);
    EXPECT_EQ(clicks, 1);
}

TEST(AttackController, PressingTheShippedSecondChanceControlsThrowsNothing) {
    struct Case {
        const char* story;
        bool decline;
    };
    const Case cases[] = {{"decline", true}, {"continue", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        ShippedGame game;
        ASSERT_TRUE(game.WaitForMainMenu());
        UIController::instance->mainMenu->StartGame();
        // No throws: the first wave walks up and strikes, and the window opens over the level.
        ASSERT_TRUE(game.RunUntil([&] { return game.engine.GetTime().TimeScale() == 0.0f; }, 30.0));
        game.RunUntil([] { return false; }, 0.5); // the window has come up
        Player& player = *LevelController::instance->player;
        ASSERT_TRUE(player.weaponInHands.IsAlive());
        const WeaponLogic& held = *player.weaponInHands;
        SecondChance& window = *SecondChance::Current();
        const engine::Button& control = c.decline ? *window.closeButton : *window.continueButton;
        const engine::UiRect rect = engine::ScreenRectOf(control.Object());
        ASSERT_EQ(game.engine.Module<engine::UiModule>().ButtonAt((rect.min + rect.max) / 2.0f),
                  &control);

        game.Pointer().Tap((rect.min + rect.max) / 2.0f);
        game.RunUntil([] { return false; }, 0.1);
        EXPECT_EQ(control.ClickCount(), 1);
        EXPECT_EQ(player.weaponInHands.Get(), &held) << "still in the hand";
        EXPECT_FALSE(held.throwRequired);
    }
}

} // namespace
} // namespace game::testing
