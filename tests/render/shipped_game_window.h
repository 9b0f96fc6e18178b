#pragma once
// The shipped game in a suite's window: a session opened on a stored document, drawn by the
// game's own view, a scripted finger for its taps, and frames read back as pictures.
#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/game_view.h"
#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/scene/scene_object.h"
#include "game/ui/main_menu.h"
#include "game/ui/ui_controller.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "tests/render/virtual_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tapstrike::testing_support {

class ShippedGameWindowSuite : public VirtualWindowSuite {
protected:
    static constexpr float FrameSeconds = 1.0f / 60.0f;

    /// Opens the shipped game on `stored` and runs it until its main menu is up. Only the frames
    /// looked at are drawn (the rasteriser is slow). Call through ASSERT_NO_FATAL_FAILURE.
    void OpenGame(std::map<std::string, app::StoredValue> stored) {
        app::SessionSettings settings;
        settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
        settings.adSettingsFile = app::AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
        settings.storedValues = std::move(stored);
        app::GameSession::OpenResult opened = app::GameSession::Open(settings);
        ASSERT_TRUE(opened.session) << opened.error;
        session = std::move(opened.session);
        engine::Engine& engine = session->GetEngine();
        auto finger = std::make_unique<engine::ScriptedPointerSource>();
        pointer = finger.get();
        engine.Module<engine::PointerInput>().SetSource(std::move(finger));
        view = &app::AddGameView(engine, *window, TAPSTRIKE_CONTENT_DIR);
        std::string error;
        ASSERT_TRUE(view->Initialise(error)) << error;
        view->SetDrawing(false);
        for (int frames = 0; frames < 900 && !MainMenuShown(); ++frames) {
            ASSERT_EQ(session->BaseSceneError(), "");
            engine.Frame(FrameSeconds);
        }
        ASSERT_TRUE(MainMenuShown()) << "no main menu";
    }

    static bool MainMenuShown() {
        const game::UIController* ui = game::UIController::instance;
        const game::MainMenu* menu = ui ? ui->mainMenu.Get() : nullptr;
        return menu && menu->Object().ActiveInHierarchy() && !menu->Object().IsBeingDestroyed();
    }

    /// One frame drawn and read back; kept as DIR/`name`.png when TAPSTRIKE_PICTURE_DIR is set.
    render::Picture DrawnFrame(const std::string& name) {
        view->SetDrawing(true);
        session->GetEngine().Frame(FrameSeconds);
        view->SetDrawing(false);
        render::Picture picture =
            render::ReadFramebuffer(window->DrawableWidth(), window->DrawableHeight());
        window->Present();
        if (const char* keep = std::getenv("TAPSTRIKE_PICTURE_DIR"); keep && *keep) {
            std::string ignored;
            static_cast<void>(
                render::WritePng(picture, std::filesystem::path(keep) / (name + ".png"), ignored));
        }
        return picture;
    }

    std::unique_ptr<app::GameSession> session;
    engine::ScriptedPointerSource* pointer = nullptr;
    render::View* view = nullptr;
};

} // namespace tapstrike::testing_support
