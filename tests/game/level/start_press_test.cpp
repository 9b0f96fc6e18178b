// The press on the main menu's start control starts the level and nothing else: a quick tap
// (down and up within one frame) is not also taken as a throw by the level that it starts.
#include "engine/ui/rect_layout.h"
#include "game/ui/control_binding.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

TEST(StartPress, AQuickTapOnStartStartsTheLevelWithoutAThrow) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    for (int i = 0; i < 60; ++i)
        game.engine.Frame(FrameSeconds); // the fade overlay uncovers
    const ControlBinding* start = nullptr;
    for (ControlBinding* binding :
         UIController::instance->mainMenu->Object().FindBehavioursInChildren<ControlBinding>()) {
        if (binding->operation == "StartGame") start = binding;
    }
    ASSERT_NE(start, nullptr) << "the main menu has a start control";
    const engine::Vec2 centre = engine::ScreenRectOf(start->Object()).Centre();
    const std::uint64_t frame = game.engine.GetTime().FrameCount() + 1;
    game.Pointer().PressAt(frame, centre);
    game.Pointer().ReleaseAt(frame);
    game.engine.Frame(FrameSeconds);
    ASSERT_TRUE(LevelController::instance->startGame) << "the press started the level";
    for (int i = 0; i < 30; ++i)
        game.engine.Frame(FrameSeconds);
    int thrown = 0;
    for (WeaponLogic* weapon : game.engine.ActiveScene().FindBehaviours<WeaponLogic>())
        thrown += weapon->throwRequired;
    EXPECT_EQ(thrown, 0) << "the start press was also taken as a throw";
    EXPECT_TRUE(Player::Current->alive);
}

} // namespace
} // namespace game::testing
