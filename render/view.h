#pragma once
// The windowed view of one Engine, as an engine module: in the render phase of every frame it
// draws the 3D scene through the gameplay camera, the UI widgets over it, the advert when one is
// shown, and the developer panel. It also routes window events: taps on a shown advert go to
// the advert, the developer panel keeps the mouse while it is under it, F1 toggles the panel.
//
//     render::View& view = engine.AddModule<render::View>(window, viewDef);
//     if (!view.Initialise(error)) ...;
//     window.PumpEvents(view.EventFilter());  engine.Frame(dt);  window.Present();

#include "engine/core/engine.h"
#include "render/developer_panel.h"
#include "render/scene_renderer.h"
#include "render/texture_cache.h"
#include "render/ui_renderer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Camera;
class Presentation;
} // namespace engine

namespace render {

class Window;
class WindowAdPresenter;

/// Work of the view that can begin before the view (and the window) exists: the shape masks and
/// the font atlas take tens of milliseconds each, on threads of their own.
struct ViewHeadStart {
    std::shared_ptr<ShapeMaskPixels> shapeMasks; ///< null: the view starts them
    std::shared_ptr<FontAtlasBuild> fonts;       ///< null: the view builds them
    /// Both, started now (the fonts with the default UiRendererDef).
    [[nodiscard]] static ViewHeadStart Begin();
};

struct ViewDef {
    std::filesystem::path contentFolder; ///< where sprite files are found
    UiRendererDef ui;
    SceneRendererDef scene;
    /// The camera to look through; empty or null: the first enabled Camera of the active scene.
    std::function<engine::Camera*()> camera;
    /// The voxel cubes to draw this frame; empty: none.
    CubeGatherer cubes;
    bool finishEveryFrame = false; ///< wait for the GPU after drawing (honest render timings)
    /// The advert stand-in whose adverts are drawn over everything and take the taps while they
    /// play; null: no advert is ever shown in this view. It must outlive the view.
    WindowAdPresenter* advert = nullptr;
    /// What was started before the view; empty: the view starts it all.
    ViewHeadStart headStart;
};

class View final : public engine::EngineModule {
public:
    View(engine::Engine& engine, Window& window, ViewDef def);
    ~View() override;
    View(const View&) = delete; // points back at its engine and window
    View& operator=(const View&) = delete;

    /// Builds the GL resources; the window's context must be current.
    [[nodiscard]] bool Initialise(std::string& error);

    // --- the frame ---
    /// Phase 8: draws the frame into the window's back buffer (unless drawing is off).
    void Render() override;
    /// Off: frames are simulated but not drawn (a screenshot run until its moment).
    void SetDrawing(bool value) noexcept { drawing = value; }
    [[nodiscard]] bool IsDrawing() const noexcept { return drawing; }
    /// The event filter for Window::PumpEvents.
    [[nodiscard]] std::function<bool(const union SDL_Event&)> EventFilter();

    // --- figures ---
    [[nodiscard]] const FrameFigures& Figures() const noexcept { return figures; }
    [[nodiscard]] const SceneFrameStats& SceneStats() const noexcept { return scene.Stats(); }
    [[nodiscard]] DeveloperPanel& Panel() noexcept { return panel; }
    /// The camera the last frame was drawn through (null when there was none).
    [[nodiscard]] engine::Camera* CurrentCamera() const;

private:
    [[nodiscard]] WindowAdPresenter* ShownAdvert() const;
    [[nodiscard]] engine::Vec3 ShakeOffset() const;
    static void FlashCubes(const engine::Presentation& shown, std::vector<CubeInstance>& cubes);
    bool FilterEvent(const union SDL_Event& event);

    engine::Engine& engine;
    Window& window;
    ViewDef def;
    TextureCache textures;
    SceneRenderer scene;
    UiRenderer ui;
    DeveloperPanel panel;
    FrameFigures figures;
    std::vector<CubeInstance> cubeList;
    bool drawing = true;
    bool initialised = false;
    std::chrono::steady_clock::time_point lastFrame = std::chrono::steady_clock::now();
};

} // namespace render
