// The shipped game on the phone shapes it is made for — 9:16, a tall 9:19.5 with a notch and a
// home bar, a wide 3:4 and a 9:16 at twice the pixels: the controls and counters pinned to the
// screen's edges keep inside its safe area and inside the screen, and the first wave's enemies
// are in the camera's view, as wide as on 9:16 however tall the phone.
#include "engine/render_data/screen.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_module.h"
#include "game/level/gameplay_camera.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/main_menu.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <string>

namespace game::testing {
namespace {

struct PhoneShape {
    const char* name;
    int width, height;
    engine::SafeInsets insets;
};

class PhoneShapes : public ::testing::TestWithParam<PhoneShape> {};

void ExpectInside(const engine::UiRect& rect, const engine::UiRect& area, const std::string& what) {
    EXPECT_GE(rect.min.x, area.min.x - 0.5f) << what;
    EXPECT_GE(rect.min.y, area.min.y - 0.5f) << what;
    EXPECT_LE(rect.max.x, area.max.x + 0.5f) << what;
    EXPECT_LE(rect.max.y, area.max.y + 0.5f) << what;
}

TEST_P(PhoneShapes, EdgeControlsKeepToTheSafeAreaAndTheEnemiesAreInView) {
    const PhoneShape& shape = GetParam();
    ShippedGame game([&shape](engine::Engine& engine) {
        engine.Module<engine::Screen>().SetSize(shape.width, shape.height);
        engine.Module<engine::UiModule>().SetSafeInsets(shape.insets);
    });
    ASSERT_TRUE(game.WaitForMainMenu());
    const engine::UiModule& ui = game.engine.Module<engine::UiModule>();
    const engine::UiRect safe = ui.SafeRect();

    // Every widget the screens pin to an edge or a corner (its anchors one point on the
    // screen's border), on the main menu and in play.
    auto checkScreen = [&](const engine::SceneObject& screen, const char* which) {
        int pinned = 0;
        for (const engine::RectLayout* rect :
             screen.FindBehavioursInChildren<engine::RectLayout>()) {
            const engine::Vec2 a = rect->anchorMin;
            const bool onEdge =
                a == rect->anchorMax && (a.x == 0.0f || a.x == 1.0f || a.y == 0.0f || a.y == 1.0f);
            if (!onEdge || !rect->Object().ActiveInHierarchy()) continue;
            ++pinned;
            ExpectInside(rect->ScreenRect(), safe,
                         std::string(which) + " " + rect->Object().Name() +
                             " within the safe area");
        }
        EXPECT_GT(pinned, 0) << which;
    };
    checkScreen(UIController::instance->mainMenu->Object(), "main menu");
    UIController::instance->mainMenu->StartGame();
    ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(0).playerReach; }, 20.0));
    checkScreen(UIController::instance->inGameMenu->Object(), "in play");

    // At the first stop, the wave's enemies stand where the camera sees them, head to feet.
    const engine::Camera* camera = GameplayCamera::main();
    ASSERT_NE(camera, nullptr);
    const engine::UiRect screenRect{
        engine::Vec2(0.0f),
        engine::Vec2(static_cast<float>(shape.width), static_cast<float>(shape.height))};
    int seen = 0;
    for (const engine::Ref<Human>& ref : ShippedGame::Wave(0).humans) {
        const Human* human = ref.Get();
        if (!human || human->humanType != HumanType::Enemy) continue;
        for (float up : {0.0f, 2.0f}) {
            const engine::Vec3 p =
                camera->WorldToScreenPoint(human->Object().Position() + engine::Vec3(0, up, 0));
            ASSERT_GT(p.z, 0.0f);
            ExpectInside({{p.x, p.y}, {p.x, p.y}}, screenRect, human->Object().Name() + " in view");
        }
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Phones, PhoneShapes,
    ::testing::Values(PhoneShape{"Portrait9by16", 1080, 1920, {}},
                      PhoneShape{"Tall9by19andAHalfWithANotch",
                                 1080,
                                 2340,
                                 {.left = 0.0f, .right = 0.0f, .bottom = 63.0f, .top = 132.0f}},
                      PhoneShape{"Wide3by4", 1440, 1920, {}},
                      PhoneShape{"HighDensity9by16",
                                 2160,
                                 3840,
                                 {.left = 0.0f, .right = 0.0f, .bottom = 96.0f, .top = 180.0f}}),
    [](const ::testing::TestParamInfo<PhoneShape>& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::testing
