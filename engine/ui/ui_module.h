#pragma once
// The Engine's UI subsystem: the canvases and the pointer's taps on buttons. In the input phase
// of every frame (after PointerInput, which it makes first) it reads the primary pointer, finds
// the topmost widget under a press,
// remembers the button that widget belongs to, and clicks it when the release lands on it too.
// Such a press is the control's: PressTakenByControl tells the world's pointer readers so.
//
// What is on top: canvases by sort order (then in the order they were enabled); inside one, later
// widgets in a depth-first walk of the tree draw over earlier ones — a child over its parent, a
// later sibling over an earlier one; a canvas nested in another's tree keeps its own place in the
// canvas order. Only active objects with an enabled Image or TextLabel that catches the pointer,
// or an enabled Button, can be hit (in their screen rectangle, see ScreenRectOf); canvas groups
// that let the pointer through take their subtree out.

#include "engine/core/engine.h"
#include "engine/input/pointer_input.h"
#include "engine/ui/ui_rect.h"

#include <functional>
#include <vector>

namespace engine {

class Button;
class Canvas;
class Image;
class TextLabel;

/// The edges of the screen a phone keeps for itself (a notch or camera hole, rounded corners, the
/// home indicator), in pixels. Widgets marked to keep inside the safe area stay clear of them.
struct SafeInsets {
    float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
};

/// One widget to draw, in back-to-front order.
struct UiDrawItem {
    const Image* image = nullptr; ///< exactly one of image and text is set
    const TextLabel* text = nullptr;
    UiRect rect;        ///< screen pixels
    float scale = 1.0f; ///< screen pixels per reference pixel (text sizes)
};

class UiModule final : public EngineModule {
public:
    explicit UiModule(Engine& engine);

    // --- the screen ---
    /// Size of the screen in pixels: the Screen module's (1080×1920 headless, the window's size
    /// when windowed).
    [[nodiscard]] Vec2 ScreenSize() const;
    /// The platform's insets (none unless it says: the desktop window has none).
    void SetSafeInsets(const SafeInsets& insets) noexcept { safeInsets = insets; }
    [[nodiscard]] const SafeInsets& GetSafeInsets() const noexcept { return safeInsets; }
    /// The screen less the insets, pixels from the bottom-left corner (never inside out).
    [[nodiscard]] UiRect SafeRect() const;

    // --- the pointer ---
    /// Handles one frame of the pointer: a press picks the button under it, a release on the
    /// same button clicks it. The input phase calls it with PointerInput's sample.
    void HandlePointer(const PointerSample& sample);

    // --- queries ---
    /// The topmost object under `screenPoint` that catches the pointer, or null.
    [[nodiscard]] SceneObject* HitTest(const Vec2& screenPoint) const;
    /// The button a tap at `screenPoint` would press: the one on the topmost hit object or its
    /// nearest parent, or null.
    [[nodiscard]] Button* ButtonAt(const Vec2& screenPoint) const;
    /// The pointer went down this frame on a button (clickable now or not): the press belongs to
    /// that control, so whoever reads the pointer for the world behind leaves it alone.
    [[nodiscard]] bool PressTakenByControl() const noexcept { return pressTaken; }
    /// Every visible image and label, back to front.
    [[nodiscard]] std::vector<UiDrawItem> DrawList() const;

    // --- clicks ---
    /// Called with every button clicked, before its listeners (the game gives clicks a sound).
    void SetClickObserver(std::function<void(const Button&)> observer) {
        clickObserver = std::move(observer);
    }
    void ObserveClick(const Button& button) const {
        if (clickObserver) clickObserver(button);
    }

    // --- canvases register themselves while enabled ---
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

    void SampleInput() override;

private:
    /// Canvases in draw order, live ones only.
    [[nodiscard]] std::vector<Canvas*> OrderedCanvases() const;

    Engine& engine;
    PointerInput& pointer;
    std::vector<Ref<Canvas>> canvases; // in the order enabled
    Ref<Button> pressed;               // the button the current press began on
    SafeInsets safeInsets;
    bool pressTaken = false; // this frame's press began on a button
    std::function<void(const Button&)> clickObserver;
};

} // namespace engine
