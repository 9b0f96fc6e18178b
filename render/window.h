#pragma once
// The app's window: an SDL2 window with an OpenGL ES 3.0 context (high-DPI aware, so drawing
// works in drawable pixels), its event pump, and the pointer source that turns the mouse's left
// button and the first finger into the engine's pointer samples.

#include "engine/input/pointer_input.h"

#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace render {

struct WindowDef {
    std::string title = "Tapstrike";
    int width = 540;  ///< points (window units); portrait by default
    int height = 960; ///< points
    bool resizable = true;
    bool hidden = false; ///< no visible window (screenshots and tests under a virtual display)
    bool vsync = true;   ///< wait for the display between frames
};

/// What the pointer did since the last sample, gathered from window events.
struct PointerAccumulator {
    bool pressed = false;
    bool wentDown = false;
    bool wentUp = false;
    engine::Vec2 position{0.0f}; ///< drawable pixels from the bottom-left corner
    long long fingerId = -1;     ///< the finger that is the primary pointer, -1 when none

    /// The sample of the frame; clears the went-down and went-up flags.
    [[nodiscard]] engine::PointerSample Take() noexcept;
};

/// The engine's pointer source reading a window's events.
class WindowPointerSource final : public engine::PointerSource {
public:
    explicit WindowPointerSource(std::shared_ptr<PointerAccumulator> events)
        : events(std::move(events)) {}
    [[nodiscard]] engine::PointerSample Sample(std::uint64_t frame) override;

private:
    std::shared_ptr<PointerAccumulator> events; // shared with the window that fills it
};

class Window {
public:
    /// Opens the window and its GL context, or returns null with `error` saying why (no display,
    /// no OpenGL ES 3.0).
    [[nodiscard]] static std::unique_ptr<Window> Open(const WindowDef& def, std::string& error);
    ~Window();
    Window(const Window&) = delete; // owns the SDL window and context
    Window& operator=(const Window&) = delete;

    // --- events ---
    /// Handles every waiting event. `intercept` sees each first and returns true to keep it from
    /// the game (the developer panel under the mouse).
    void PumpEvents(const std::function<bool(const SDL_Event&)>& intercept = {});
    /// The window was closed or Escape was pressed.
    [[nodiscard]] bool CloseRequested() const noexcept { return closeRequested; }
    /// A pointer source for the engine, fed by this window's events.
    [[nodiscard]] std::unique_ptr<engine::PointerSource> MakePointerSource() const;
    /// Queues the mouse events that make this window's pointer do what `sample` says (a move to
    /// its position, then the left button going down and/or up), to be handled by the next
    /// PumpEvents like a real mouse's: the autoplay bot plays through them.
    void PostMouse(const engine::PointerSample& sample);

    // --- size ---
    /// Size of the drawing surface in pixels (points × the display's scale).
    [[nodiscard]] int DrawableWidth() const noexcept { return drawableWidth; }
    [[nodiscard]] int DrawableHeight() const noexcept { return drawableHeight; }

    // --- drawing ---
    /// Shows what was drawn this frame.
    void Present();
    [[nodiscard]] SDL_Window* Handle() const noexcept { return window; }
    /// "OpenGL ES 3.2 Mesa ... (llvmpipe)", for logs.
    [[nodiscard]] const std::string& GlDescription() const noexcept { return glDescription; }

private:
    Window() = default;
    void RefreshSize();
    void HandlePointerEvent(const SDL_Event& event);

    SDL_Window* window = nullptr;
    void* context = nullptr; // SDL_GLContext
    int drawableWidth = 0, drawableHeight = 0;
    int windowWidth = 0, windowHeight = 0; // points, for mouse coordinates
    bool closeRequested = false;
    std::string glDescription;
    std::shared_ptr<PointerAccumulator> pointer = std::make_shared<PointerAccumulator>();
};

} // namespace render
