#pragma once
// The screen of one Engine: the size in pixels that cameras and screen-space layout work in.
// Headless runs keep the portrait phone size; the windowed app sets the window's size.

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace engine {

class Screen final : public EngineModule {
public:
    static constexpr int DefaultWidth = 1080;
    static constexpr int DefaultHeight = 1920;

    explicit Screen(Engine& /*engine*/) {}

    /// Width and height in pixels.
    [[nodiscard]] Vec2 Size() const noexcept {
        return {static_cast<float>(width), static_cast<float>(height)};
    }
    [[nodiscard]] int Width() const noexcept { return width; }
    [[nodiscard]] int Height() const noexcept { return height; }
    /// Width over height.
    [[nodiscard]] float Aspect() const noexcept {
        return static_cast<float>(width) / static_cast<float>(height);
    }
    /// Both must be positive (a minimised window keeps its last size instead).
    void SetSize(int widthPixels, int heightPixels);

private:
    int width = DefaultWidth;
    int height = DefaultHeight;
};

} // namespace engine
