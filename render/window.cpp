// SDL window, GLES 3.0 context and pointer events.
#include "render/window.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <string>

namespace render {

// Opens the SDL window with its GL context and turns mouse and touch events into one pointer in
// drawable pixels, measured from the bottom left. PumpEvents drains SDL's queue, offers events to
// the intercept callback and passes the rest to HandlePointerEvent, which fills the accumulator. A
// pointer source then empties it through Take, which clears the two edges but keeps the position
// and the held state, so a quick tap between two samples still shows as down and up. PostMouse
// goes the other way and queues a sample as SDL mouse events.
engine::PointerSample PointerAccumulator::Take() noexcept {
    const engine::PointerSample sample{pressed, wentDown, wentUp, position};
    wentDown = false;
    wentUp = false;
    return sample;
}

engine::PointerSample WindowPointerSource::Sample(std::uint64_t /*frame*/) {
    return events->Take();
}

std::unique_ptr<Window> Window::Open(const WindowDef& def, std::string& error) {
    if (def.width <= 0 || def.height <= 0) {
        error = "window: the size must be positive, not " + std::to_string(def.width) + "x" +
                std::to_string(def.height);
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("window: no video device (") + SDL_GetError() +
                "); set DISPLAY or run under xvfb-run";
        return nullptr;
    }
    // Without these two hints SDL would make up a second event for each press, and one tap could
    // be counted twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // a touch is a touch, not also a mouse
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The GL attributes must be set before the window is created, since SDL picks the window's
    // pixel format by them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // Made before the SDL window so that on each failure below the destructor undoes what exists
    // so far, including the subsystems started above.
    std::unique_ptr<Window> made(new Window());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    made->window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, def.width, def.height, flags);
    if (made->window == nullptr) {
        error =
            std::string("window: cannot open a window with OpenGL ES 3.0 (") + SDL_GetError() + ")";
        return nullptr;
    }
    made->context = SDL_GL_CreateContext(made->window);
    if (made->context == nullptr) {
        error = std::string("window: no OpenGL ES 3.0 context (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The context has to be current for the swap interval and the glGetString calls that follow.
    SDL_GL_MakeCurrent(made->window, made->context);
    SDL_GL_SetSwapInterval(def.vsync ? 1 : 0);
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    made->glDescription =
        std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
    // Fills in both sizes at once, because the pointer conversions need them before any resize
    // event arrives.
    made->RefreshSize();
    return made;
}

Window::~Window() {
    // The context goes before its window, and the video subsystem last. Either handle may be null
    // after a failed Open.
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<engine::PointerSource> Window::MakePointerSource() const {
    // The source is given the same accumulator that HandlePointerEvent fills. Each Take uses up
    // the edges, so a second source sampled in the same frame would miss them.
    return std::make_unique<WindowPointerSource>(pointer);
}

// Undoes the conversion in HandlePointerEvent. With a 400x800 window of 800x1600 pixels, position
// (200, 400) becomes x = 200 * 0.5 = 100 and y = (1600 - 400) * 0.5 = 600, which is read back as
// (200, 400).
void Window::PostMouse(const engine::PointerSample& sample) {
    const float sx = drawableWidth > 0
                         ? static_cast<float>(windowWidth) / static_cast<float>(drawableWidth)
                         : 1.0f;
    const float sy = drawableHeight > 0
                         ? static_cast<float>(windowHeight) / static_cast<float>(drawableHeight)
                         : 1.0f;
    const int x = static_cast<int>(std::lround(sample.position.x * sx));
    const int y = static_cast<int>(
        std::lround((static_cast<float>(drawableHeight) - sample.position.y) * sy));
    const Uint32 id = SDL_GetWindowID(window);
    // Zeroing leaves `which` at 0, so the events are not taken for a mouse that stands in for a
    // touch and HandlePointerEvent accepts them.
    SDL_Event motion{};
    motion.motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = id;
    // The button counts as held during the move only if it was down before this sample.
    motion.motion.state = sample.pressed && !sample.wentDown ? SDL_BUTTON_LMASK : 0;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    auto button = [&](Uint32 type) {
        SDL_Event event{};
        event.button.type = type;
        event.button.windowID = id;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    };
    // Both edges with the button still held can only end in a press, so the release goes first.
    // Both edges without it are a tap, posted below as down, then up.
    if (sample.wentDown && sample.wentUp && sample.pressed) { // let go, then down again
        button(SDL_MOUSEBUTTONUP);
        button(SDL_MOUSEBUTTONDOWN);
        return;
    }
    if (sample.wentDown) button(SDL_MOUSEBUTTONDOWN);
    if (sample.wentUp) button(SDL_MOUSEBUTTONUP);
}

void Window::RefreshSize() {
    // The two sizes differ on high-DPI screens, and their ratio turns window points into pixels.
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
}

void Window::PumpEvents(const std::function<bool(const SDL_Event&)>& intercept) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            // Closing is only noted here. The rest of the queue is still handled.
            closeRequested = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested = true;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) RefreshSize();
            // Window events are dealt with here and never reach the intercept callback; nor do
            // quit and Escape.
            continue;
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
            closeRequested = true;
            continue;
        }
        // An event the callback claims by returning true does not touch the pointer.
        if (intercept && intercept(event)) continue;
        HandlePointerEvent(event);
    }
}

void Window::HandlePointerEvent(const SDL_Event& event) {
    PointerAccumulator& p = *pointer;
    const float sx = windowWidth > 0
                         ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth)
                         : 1.0f;
    const float sy = windowHeight > 0
                         ? static_cast<float>(drawableHeight) / static_cast<float>(windowHeight)
                         : 1.0f;
    auto fromMouse = [&](int x, int y) {
        // SDL counts y downwards from the top, the engine upwards from the bottom: with 1600
        // pixels of height and a scale of 2, y = 100 becomes 1600 - 200 = 1400.
        return engine::Vec2(static_cast<float>(x) * sx,
                            static_cast<float>(drawableHeight) - static_cast<float>(y) * sy);
    };
    auto fromTouch = [&](float x, float y) { // touch positions are fractions of the window
        return engine::Vec2(x * static_cast<float>(drawableWidth),
                            (1.0f - y) * static_cast<float>(drawableHeight));
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
            return;
        p.position = fromMouse(event.button.x, event.button.y);
        p.pressed = true;
        p.wentDown = true;
        return;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
            return;
        p.position = fromMouse(event.button.x, event.button.y);
        // A release counts only after a press that was seen here. If the callback swallowed the
        // press, its release leaves no wentUp.
        if (p.pressed) p.wentUp = true;
        p.pressed = false;
        return;
    case SDL_MOUSEMOTION:
        // While a finger is the pointer, mouse moves must not pull the position away from it.
        if (event.motion.which == SDL_TOUCH_MOUSEID || p.fingerId >= 0) return;
        p.position = fromMouse(event.motion.x, event.motion.y);
        return;
    case SDL_FINGERDOWN:
        if (p.fingerId >= 0 || p.pressed) return; // only the first finger is the pointer
        // fingerId is -1 while no finger is down, so 0 or more marks the finger being followed.
        // Others are ignored until it lifts.
        p.fingerId = static_cast<long long>(event.tfinger.fingerId);
        p.position = fromTouch(event.tfinger.x, event.tfinger.y);
        p.pressed = true;
        p.wentDown = true;
        return;
    case SDL_FINGERMOTION:
        if (static_cast<long long>(event.tfinger.fingerId) != p.fingerId) return;
        p.position = fromTouch(event.tfinger.x, event.tfinger.y);
        return;
    case SDL_FINGERUP:
        // Only the finger that became the pointer can end the press. Lifting another one changes
        // nothing.
        if (static_cast<long long>(event.tfinger.fingerId) != p.fingerId) return;
        p.position = fromTouch(event.tfinger.x, event.tfinger.y);
        // Frees the place so that the next finger down can become the pointer.
        p.fingerId = -1;
        p.pressed = false;
        p.wentUp = true;
        return;
    default:
        return;
    }
}

void Window::Present() {
    // Shows the back buffer, so it belongs after the frame's drawing. With vsync on, the swap may
    // wait for the display.
    SDL_GL_SwapWindow(window);
}

} // namespace render
