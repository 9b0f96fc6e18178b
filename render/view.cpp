// The view module: one frame of drawing, event routing, camera shake.
#include "render/view.h"

#include "engine/render_data/camera.h"
#include "engine/render_data/presentation.h"
#include "engine/render_data/screen.h"
#include "engine/scene/scene.h"
#include "render/presentation_overlay.h"
#include "render/window.h"
#include "render/window_ad_presenter.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <imgui.h>

#include <cmath>

namespace render {

// Turns the state of one engine into a drawn frame and decides who gets each window event. Render
// works from back to front: first the 3D scene with its cubes, then, inside one ImGui frame, the
// overlay, the widgets, a shown advert and the panel. The filter from EventFilter answers true to
// keep an event from the game. Initialise must succeed before Render draws anything or ImGui is
// offered events. The constructor reads this->def because the parameter of the same name has been
// moved from by then.
View::View(engine::Engine& engine, Window& window, ViewDef def)
    : engine(engine), window(window), def(std::move(def)),
      textures(this->def.contentFolder, &engine.GetLog(),
               std::move(this->def.headStart.shapeMasks)),
      scene(this->def.scene) {}

ViewHeadStart ViewHeadStart::Begin() {
    return {std::make_shared<ShapeMaskPixels>(), std::make_shared<FontAtlasBuild>(UiRendererDef{})};
}

View::~View() = default;

bool View::Initialise(std::string& error) {
    // The scene goes first, and if it fails the UI is never tried. The prepared fonts are given
    // away here, so the view no longer holds them afterwards.
    if (!scene.Initialise(error) || !ui.Initialise(def.ui, error, std::move(def.headStart.fonts)))
        return false;
    initialised = true;
    return true;
}

// A camera from def.camera is taken as it is, even a disabled one. When the callback is empty or
// returns null, the first enabled camera of the active scene is used, and null means there is
// none.
engine::Camera* View::CurrentCamera() const {
    if (def.camera) {
        if (engine::Camera* chosen = def.camera()) return chosen;
    }
    for (engine::Camera* camera : engine.ActiveScene().FindBehaviours<engine::Camera>()) {
        if (camera->IsEnabled()) return camera;
    }
    return nullptr;
}

WindowAdPresenter* View::ShownAdvert() const {
    return def.advert != nullptr && def.advert->IsPresenting() ? def.advert : nullptr;
}

engine::Vec3 View::ShakeOffset() const {
    // The presentation's shake, scaled by what happened (none without the module).
    const engine::Presentation* shown = engine.FindModule<engine::Presentation>();
    return shown ? shown->ShakeOffset() : engine::Vec3(0.0f);
}

/// The cubes of a fresh burst start white: the struck body's flash carried into its pieces.
void View::FlashCubes(const engine::Presentation& shown, std::vector<CubeInstance>& cubes) {
    for (CubeInstance& cube : cubes) {
        // The fourth column of the model matrix is the cube's position, so each cube gets the
        // flash of the place where it is.
        const float white = shown.FlashAtPoint(engine::Vec3(cube.model[3]));
        if (white <= 0.0f) continue;
        engine::Colour& c = cube.colour;
        // Moves each channel the fraction `white` of its way to 1: red 0.2 with white 0.5 becomes
        // 0.2 + 0.8 * 0.5 = 0.6. Alpha stays as it was.
        c = engine::Colour{c.r + (1.0f - c.r) * white, c.g + (1.0f - c.g) * white,
                           c.b + (1.0f - c.b) * white, c.a};
    }
}

void View::Render() {
    const auto now = std::chrono::steady_clock::now();
    // The time between two calls of Render, taken even when nothing is drawn. The first one counts
    // from the view's construction.
    figures.frameMilliseconds = std::chrono::duration<double, std::milli>(now - lastFrame).count();
    lastFrame = now;
    const int width = window.DrawableWidth(), height = window.DrawableHeight();
    // Stands before the early return so that the engine learns the screen size while drawing is
    // off too. An empty size is not passed on.
    if (width > 0 && height > 0) engine.Module<engine::Screen>().SetSize(width, height);
    if (!drawing || !initialised || width <= 0 || height <= 0) return;

    const auto began = std::chrono::steady_clock::now();
    cubeList.clear();
    if (def.cubes) def.cubes(cubeList);
    const engine::Presentation* shown = engine.FindModule<engine::Presentation>();
    if (shown != nullptr) FlashCubes(*shown, cubeList);
    engine::Camera* camera = CurrentCamera();
    scene.Draw(engine, camera, cubeList, textures, width, height, ShakeOffset());

    // The draw lists fetched below belong to the ImGui frame opened here, so all UI drawing must
    // stay between this call and EndFrame.
    ui.BeginFrame(width, height, engine.GetTime().UnscaledDeltaTime());
    if (shown != nullptr) {
        DrawPresentationOverlay(*ImGui::GetBackgroundDrawList(), ui.WidgetFont(), *shown, camera,
                                width, height);
    }
    ui.DrawWidgets(engine, textures);
    if (WindowAdPresenter* advert = ShownAdvert()) {
        // The foreground list lies above all ImGui windows, so the advert covers the panel
        // although the panel is drawn after it.
        advert->Draw(*ImGui::GetForegroundDrawList(), ui.WidgetFont(), engine::Vec2(width, height));
    }
    panel.Draw(engine, figures);
    ui.EndFrame();
    // Waits before the clock is read below, so that renderMilliseconds includes the GPU's work.
    if (def.finishEveryFrame) glFinish();

    // The counts are complete only after EndFrame, so the panel drawn above showed those of the
    // previous drawn frame.
    const SceneFrameStats& s = scene.Stats();
    figures.drawCalls = s.drawCalls + ui.DrawCalls();
    figures.cubes = s.cubes;
    figures.meshes = s.meshes;
    figures.particles = s.particles;
    figures.renderMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
}

std::function<bool(const SDL_Event&)> View::EventFilter() {
    // The filter captures this view by pointer, so it must not be called after the view is gone.
    return [this](const SDL_Event& event) { return FilterEvent(event); };
}

bool View::FilterEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F1 && event.key.repeat == 0) {
        panel.Toggle();
        return true;
    }
    // While an advert covers the screen, the game gets no taps: they belong to the advert.
    if (WindowAdPresenter* advert = ShownAdvert()) {
        const engine::Vec2 size(static_cast<float>(window.DrawableWidth()),
                                static_cast<float>(window.DrawableHeight()));
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window.Handle(), &ww, &wh);
        // Mouse events come in window points, the advert wants pixels: a 400 point window with 800
        // pixels gives a factor of 2.
        const float sx = ww > 0 ? size.x / static_cast<float>(ww) : 1.0f,
                    sy = wh > 0 ? size.y / static_cast<float>(wh) : 1.0f;
        // A tap counts on release. Mouse events made from touches are passed over, because the
        // finger event already stands for them.
        if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT &&
            event.button.which != SDL_TOUCH_MOUSEID) {
            advert->Tap({static_cast<float>(event.button.x) * sx,
                         size.y - static_cast<float>(event.button.y) * sy},
                        size);
        } else if (event.type == SDL_FINGERUP) {
            advert->Tap({event.tfinger.x * size.x, (1.0f - event.tfinger.y) * size.y}, size);
        }
        const bool pointerEvent = event.type == SDL_MOUSEBUTTONDOWN ||
                                  event.type == SDL_MOUSEBUTTONUP || event.type == SDL_FINGERDOWN ||
                                  event.type == SDL_FINGERUP;
        // Only presses are swallowed. Releases go on, so that a press begun before the advert
        // appeared still ends for the game instead of staying held.
        if (pointerEvent && event.type != SDL_MOUSEBUTTONUP && event.type != SDL_FINGERUP)
            return true;
    }
    if (!initialised || !panel.IsOpen()) return false;
    int ww = 0;
    SDL_GetWindowSize(window.Handle(), &ww, nullptr);
    const float pixelsPerPoint =
        ww > 0 ? static_cast<float>(window.DrawableWidth()) / static_cast<float>(ww) : 1.0f;
    // ImGui knows what the mouse hovers only from the frame after it moved there; a press that
    // comes with its move is judged by where the panel was drawn.
    const bool pressOnPanel = event.type == SDL_MOUSEBUTTONDOWN &&
                              panel.Covers(static_cast<float>(event.button.x) * pixelsPerPoint,
                                           static_cast<float>(event.button.y) * pixelsPerPoint);
    // HandleEvent stands first so that ImGui sees the event even when pressOnPanel alone would
    // claim it.
    return ui.HandleEvent(event, pixelsPerPoint) || pressOnPanel;
}

} // namespace render
