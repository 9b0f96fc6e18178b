// The screens as a player sees them: which are open at each moment of the flow, their texts,
// the level bar, the eased in-game bar, the failed screen's fade, the overlay and the aim hint.
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_layout.h"
#include "game/ui/control_binding.h"
#include "game/ui/ui_version.h"
#include "tests/game/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace game::testing {
namespace {

/// Clicks the control bound to `operation` (as a completed tap does).
void Press(const ScreensWorld& world, std::string_view operation) {
    // The first control whose operation matches is clicked and the search ends there, so a second
    // control bound to the same operation is not reached.
    for (ControlBinding* binding : world.screens->FindBehavioursInChildren<ControlBinding>(true)) {
        if (binding->operation == operation) {
            // A button that cannot be clicked is reported instead of clicked. ASSERT_TRUE leaves
            // only Press, not the calling test, so the check of the open screens still runs
            // afterwards.
            ASSERT_TRUE(binding->Object().FindBehaviour<engine::Button>()->CanBeClicked())
                << operation;
            binding->Object().FindBehaviour<engine::Button>()->Click();
            return;
        }
    }
    FAIL() << "no control bound to " << operation;
}

std::vector<std::string> ChildNames(const engine::SceneObject& parent) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        // An object marked for destruction is still counted by ChildCount() until the end of the
        // frame, so the result can be shorter than the child count.
        if (!parent.Child(i).IsBeingDestroyed()) names.push_back(parent.Child(i).Name());
    }
    return names;
}

TEST(Screens, EachMomentOfTheFlowLeavesTheExpectedScreensOpen) {
    ScreensWorld world;
    world.Frames(
        1); // start-up: the switchboard closes the main menu; the loading screen is the flow's
    UIController& ui = world.Ui();
    // The open field lists every expected screen, separated by spaces. Its order is not the order
    // of opening: the loader opened after the finish screen is still listed before it.
    struct Moment {
        const char* name;
        std::function<void()> act;
        const char* open;
    };
    // The moments share one world, and each starts from the screens the last one left, so an entry
    // cannot be moved or removed alone. "level won" expects "inGame finish" only because "level
    // started" opened the in-game screen.
    const std::vector<Moment> moments = {
        {"start-up", [&] { ui.loaderMenu->OpenCloseMenu(true); }, "prefs loader"},
        {"level scene loaded",
         [&] {
             // Only the loader and the preferences are open at this point. The other calls close
             // screens that are already closed, which must leave the list unchanged.
             ui.loaderMenu->OpenCloseMenu(false);
             ui.FinishMenu(false);
             ui.FailedMenu(false);
             ui.GameplayMenu(false);
             ui.PreferencesMenu(false);
             ui.MainMenu(true);
         },
         "main"},
        {"preferences control", [&] { Press(world, "OpenPreferencesMenu"); }, "prefs"},
        {"preferences closed", [&] { Press(world, "ClosePrefsMenu"); }, "main"},
        {"level started",
         [&] {
             ui.GameplayMenu(true);
             ui.inGameMenu->SetParameters(1);
             ui.MainMenu(false);
         },
         "inGame"},
        {"level won", [&] { ui.FinishMenu(true); }, "inGame finish"},
        {"moving on", [&] { ui.loaderMenu->OpenCloseMenu(true); }, "inGame loader finish"},
        {"level lost", [&] { ui.FailedMenu(true); }, "inGame loader finish failed"},
        {"a weapon due",
         [&] {
             // The icon is set before the screen opens. Closing the gameplay screen removes only
             // "inGame", so the loader, finish and failed screens remain in the list.
             ui.newWeaponMenu->DropWeaponSet(world.core->allGuns[1]->weaponIcon);
             ui.NewWeaponMenu(true);
             ui.GameplayMenu(false);
         },
         "loader newWeapon finish failed"},
        {"new weapon closed", [&] { Press(world, "CloseMenu"); }, "loader finish failed"},
    };
    for (const Moment& m : moments) {
        m.act();
        // EXPECT lets the remaining moments run after a mismatch, and the name tells which one
        // failed. One wrong screen can therefore make later moments fail too.
        EXPECT_EQ(world.OpenScreens(), m.open) << m.name;
    }
}

TEST(Screens, TextsAreBuiltFromTheFixedPiecesAndNumbers) {
    ScreensOptions options;
    options.money = 1250;
    options.levelProgress = 9;
    ScreensWorld world(options);
    UIVersion* version = world.screens->FindBehaviourInChildren<UIVersion>(true);
    // The number is set before the first frame, and the label is later expected to read "#1.5
    // version", so its text has to be built from this field after this point.
    version->versionNumber = 1.5f;
    world.Frames(1);
    UIController& ui = world.Ui();

    ui.UpdateMoneyInfo();
    EXPECT_EQ(ui.money.front()->text, "1250");
    // Eight digits are more than the text keeps: 12345678 is 1.2345678E+07, which rounds to seven
    // significant digits as 1.234568E+07.
    world.player->currentMoney = 12345678;
    ui.UpdateMoneyInfo();
    EXPECT_EQ(ui.money.front()->text, "1.234568E+07");

    // levelProgress counts from zero, so 9 is shown as level 10.
    ui.mainMenu->CreateAndSetLevelDataProgressBars(world.core->worlds[0]);
    EXPECT_EQ(ui.mainMenu->currentLevelText->text, "LEVEL 10");

    EXPECT_EQ(ui.versionText->text, "#1.5 version");
    ui.GameplayMenu(true);
    // Here the caller adds the one, and the in-game screen shows the number it is given: 9 + 1
    // gives "10".
    ui.inGameMenu->SetParameters(world.player->levelProgress + 1);
    EXPECT_EQ(ui.inGameMenu->currentLevelText->text, "10");
    EXPECT_FALSE(ui.versionText->IsEnabled())
        << "the version label hides while the in-game screen is open";
    ui.GameplayMenu(false);
    EXPECT_TRUE(ui.versionText->IsEnabled());

    // The finish screen gets no level number from the call below, only the money and the kills, so
    // it must turn levelProgress 4 into "LEVEL 5" itself.
    world.player->levelProgress = 4;
    ui.FinishMenu(true);
    ui.finishMenu->SetParameters(550.0f, 3);
    EXPECT_EQ(ui.finishMenu->killCountText->text, "+3");
    EXPECT_EQ(ui.finishMenu->levelText->text, "LEVEL 5 COMPLETED");
    EXPECT_EQ(ui.finishMenu->moneyText->text, "+550");

    // The text rounds 45.6 to 46, where cutting off the fraction would give 45. The slider keeps
    // the unrounded share.
    ui.loaderMenu->UpgradeProgressInfo(0.456f);
    EXPECT_EQ(ui.loaderMenu->progressText->text, "46%");
    EXPECT_FLOAT_EQ(ui.loaderMenu->progressSlider->Value(), 0.456f);
}

TEST(Screens, TheLevelBarHasOnePointPerLevelInLevelOrderAfterEveryRebuild) {
    ScreensOptions options;
    // With index 2 in a world of five levels, points 0 and 1 are past, 2 is current, and 3 and 4
    // are future.
    options.levelInWorld = 2;
    options.levelsPerWorld = {5, 3};
    ScreensWorld world(options);
    world.Frames(1);
    MainMenu& menu = *world.Ui().mainMenu;
    const engine::SceneObject& bar = *menu.progressField;
    const std::vector<std::string> expected = {"LevelPointPast", "LevelPointPast",
                                               "LevelPointCurrent", "LevelPointFuture",
                                               "LevelPointFuture"};
    menu.CreateAndSetLevelDataProgressBars(world.core->worlds[0]);
    EXPECT_EQ(ChildNames(bar), expected);

    // This second build falls in the same frame as the first, so five outgoing and five new points
    // exist side by side until the frame ends.
    menu.CreateAndSetLevelDataProgressBars(world.core->worlds[0]);
    EXPECT_EQ(bar.ChildCount(), 10u) << "the old points stay until the end of the frame";
    world.Frames(1);
    EXPECT_EQ(bar.ChildCount(), 5u);
    EXPECT_EQ(ChildNames(bar), expected);
    // The size must hold before the loop indexes the list. Comparing addresses then shows that the
    // menu refers to the surviving points, in child order, and not to the destroyed ones.
    ASSERT_EQ(menu.CurrentBars().size(), 5u);
    for (std::size_t j = 0; j < 5; ++j)
        EXPECT_EQ(menu.CurrentBars()[j].Get(), &bar.Child(j));

    // Points are laid out in one row, left to right in level order.
    const float first = engine::ScreenRectOf(bar.Child(0)).Centre().x;
    const float second = engine::ScreenRectOf(bar.Child(1)).Centre().x;
    EXPECT_LT(first, second);
}

TEST(Screens, TheInGameBarClosesAShareOfTheGapSetByTheFrameTime) {
    ScreensWorld world;
    world.Frames(1);
    InGameMenu& menu = *world.Ui().inGameMenu;
    world.Ui().GameplayMenu(true);
    menu.SetParameters(1);

    world.engine.Frame(0.02f); // 5 × 0.02: a tenth of the gap per frame
    // No frame passes between the two calls, so both use 0.02 s: 0 + 0.1 × 1 = 0.1, then 0.1 + 0.1
    // × 0.9 = 0.19.
    menu.ControlOfProgress(1.0f);
    EXPECT_NEAR(menu.currentProgress, 0.1f, 1e-6f);
    menu.ControlOfProgress(1.0f);
    EXPECT_NEAR(menu.currentProgress, 0.19f, 1e-6f);
    EXPECT_NEAR(menu.inProgressValue->Value(), 0.19f, 1e-6f);

    world.engine.Frame(0.2f); // the factor reaches 1: the bar jumps to the target
    menu.ControlOfProgress(0.5f);
    EXPECT_FLOAT_EQ(menu.currentProgress, 0.5f);

    // A new level resets both the eased value and the slider at once, without waiting for a frame.
    menu.SetParameters(2);
    EXPECT_EQ(menu.currentProgress, 0.0f);
    EXPECT_EQ(menu.inProgressValue->Value(), 0.0f);
}

TEST(Screens, TheFailedScreenFadesInFromTransparentEveryTimeItOpens) {
    ScreensWorld world; // levelProgress 0
    world.Frames(1);
    FailedMenu& failed = *world.Ui().failedMenu;
    auto& group = *failed.Object().FindBehaviour<engine::CanvasGroup>();
    // The second showing starts after the alpha has reached 1, so it fails if opening does not
    // reset the fade.
    for (int showing = 0; showing < 2; ++showing) {
        world.Ui().FailedMenu(true);
        EXPECT_EQ(failed.levelInfoText->text, "LEVEL 1 FAILED");
        EXPECT_EQ(group.alpha, 0.0f);
        world.Frames(3, 0.05f);
        // Three frames of 0.05 s make 0.15 s of the 0.2 s fade, which is 0.75.
        EXPECT_NEAR(group.alpha, 0.75f, 1e-5f);
        EXPECT_TRUE(failed.IsFading());
        world.Frames(1, 0.05f); // 0.2 s in all
        EXPECT_FLOAT_EQ(group.alpha, 1.0f);
        EXPECT_FALSE(failed.IsFading());
        world.Ui().FailedMenu(false);
    }
}

TEST(Screens, TheOverlayReportsFullCoverAndUncoversThroughItsClipEvents) {
    ScreensWorld world;
    world.Frames(1);
    Shadow& shadow = *world.Ui().shadow;
    auto& group = *shadow.Object().FindBehaviour<engine::CanvasGroup>();
    EXPECT_FALSE(shadow.isInShadowNow);
    EXPECT_EQ(group.alpha, 0.0f);

    shadow.SetShadow(true);
    // The covering clip has to last longer than these 5 frames and be over by the 25th, so
    // changing its length can break these counts.
    world.Frames(5);
    EXPECT_FALSE(shadow.isInShadowNow) << "covering takes the clip's length";
    EXPECT_TRUE(group.blocksPointer) << "taps do not reach the screens beneath while it covers";
    world.Frames(20);
    EXPECT_TRUE(shadow.isInShadowNow);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);

    shadow.SetShadow(false);
    world.Frames(1);
    EXPECT_TRUE(shadow.isInShadowNow) << "still covered until the uncovering clip ends";
    world.Frames(20);
    EXPECT_FALSE(shadow.isInShadowNow);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(group.blocksPointer);
}

TEST(Screens, ClosingTheMainMenuAlwaysHidesTheAimHint) {
    ScreensWorld world;
    world.Frames(1);
    UIController& ui = world.Ui();
    ui.MainMenu(true);
    // The hint is switched on and checked first, so the last expectation cannot pass merely
    // because it never showed.
    ui.mainMenu->TargetingAimHelper(engine::Vec3(0.0f, 1.0f, 5.0f), true);
    EXPECT_TRUE(ui.mainMenu->fingerAimHelper->ActiveSelf());
    ui.MainMenu(false);
    EXPECT_FALSE(ui.mainMenu->fingerAimHelper->ActiveSelf());
}

} // namespace
} // namespace game::testing
