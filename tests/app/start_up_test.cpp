// The start of the shipped game, played in process on the fixed clock: when the main menu first
// takes taps, for a headless run (the loading routine step by step: a fade to black over the
// loading screen, the level's load, the fade back) and for a run shown in a window (no fade over
// the already covered screen), and that a tap then really starts the game.
#include "app/app_paths.h"
#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/start_up_watch.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "game/flow/game_core.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace app {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;

struct StartCase {
    const char* name;
    bool shownInWindow;
    double earliestSeconds; ///< game time before which the menu must not take taps
    double latestSeconds;   ///< ... and by which it must
};

TEST(StartUp, TheMainMenuTakesTapsOnceTheFirstLevelIsLoadedAndTheFadesAreOver) {
    const StartCase cases[] = {
        // Cover and uncover take 0.25 s each; the level's load adds a few frames.
        {"headless: every fade of the loading routine", false, 0.5, 1.0},
        // Only the load itself: no fade over the loading screen, none back.
        {"shown in a window: no fade over the covered screen", true, 0.0, 0.2},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        SessionSettings settings;
        settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
        settings.adSettingsFile = AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
        settings.shownInWindow = c.shownInWindow;
        GameSession::OpenResult opened = GameSession::Open(settings);
        ASSERT_TRUE(opened.session) << opened.error;
        engine::Engine& engine = opened.session->GetEngine();
        auto owned = std::make_unique<engine::ScriptedPointerSource>();
        engine::ScriptedPointerSource& finger = *owned;
        engine.Module<engine::PointerInput>().SetSource(std::move(owned));

        int frames = 0;
        for (; frames < 120 && !MainMenuTakesTaps(engine); ++frames)
            engine.Frame(FrameSeconds);
        const double seconds = engine.GetTime().GameTime();
        ASSERT_TRUE(MainMenuTakesTaps(engine)) << "not after " << seconds << " s";
        EXPECT_GE(seconds, c.earliestSeconds);
        EXPECT_LE(seconds, c.latestSeconds);
        EXPECT_GT(engine.Scenes().size(), 2u) << "the first level is loaded behind the menu";

        // What the watch calls interactive is: a tap on the start control starts the game.
        const game::MainMenu& menu = *game::UIController::instance->mainMenu;
        engine::Button* start = ControlOf(menu.Object(), "StartGame");
        ASSERT_NE(start, nullptr);
        finger.Tap(engine::ScreenRectOf(start->Object()).Centre());
        for (int i = 0; i < 10; ++i)
            engine.Frame(FrameSeconds);
        EXPECT_FALSE(menu.Object().ActiveInHierarchy()) << "the tap did not start the game";
    }
}

// A saved game past the first world starts where it was left, in its world's scene, whether the
// run is shown in a window (the scene is picked in the very first start step, before the save
// manager's own) or not.
TEST(StartUp, ASavedGameReopensInItsOwnWorldsScene) {
    for (const bool shownInWindow : {false, true}) {
        SCOPED_TRACE(shownInWindow ? "shown in a window" : "headless");
        SessionSettings settings;
        settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
        settings.adSettingsFile = AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
        settings.shownInWindow = shownInWindow;
        settings.startLevel = LevelPlace{2, 10};
        GameSession::OpenResult opened = GameSession::Open(settings);
        ASSERT_TRUE(opened.session) << opened.error;
        engine::Engine& engine = opened.session->GetEngine();
        for (int frames = 0; frames < 120 && !MainMenuTakesTaps(engine); ++frames)
            engine.Frame(FrameSeconds);
        ASSERT_TRUE(MainMenuTakesTaps(engine));

        const game::PlayerData& progress = *game::GameCore::instance->playerData;
        EXPECT_EQ(progress.currentWorldFromPool, 1);
        EXPECT_EQ(progress.currentLevelInWorld, 9);
        const auto levelScenes =
            std::count_if(engine.Scenes().begin(), engine.Scenes().end(),
                          [](const auto& scene) { return scene->BuildIndex() > 0; });
        EXPECT_EQ(levelScenes, 1);
        for (const auto& scene : engine.Scenes()) {
            if (scene->BuildIndex() > 0) {
                EXPECT_EQ(scene->BuildIndex(), 2)
                    << "the second world's scene, not " << scene->Name();
            }
        }
    }
}

} // namespace
} // namespace app
