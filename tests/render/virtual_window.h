#pragma once
// What the picture suites share: a window on a private virtual display, opened once per suite
// (skipped where no display with OpenGL ES 3.0 can be had), and pixels read as colours.
#include "render/screenshot.h"
#include "render/virtual_display.h"
#include "render/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tapstrike::testing_support {

struct Rgb {
    int r, g, b;
};

inline Rgb RgbAt(const render::Picture& p, int x, int y) {
    const std::uint32_t c = p.At(x, y);
    return {static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xff),
            static_cast<int>(c & 0xff)};
}

/// A suite whose cases draw into one window of `width` × `height` (the display is twice as
/// large, room for a high-DPI drawable).
class VirtualWindowSuite : public ::testing::Test {
protected:
    static void OpenWindow(const char* title, int width, int height) {
        std::string error;
        display = render::VirtualDisplay::Start(width * 2, height * 2, error);
        if (!display) {
            skipReason = error;
            return;
        }
        window = render::Window::Open(
            {.title = title, .width = width, .height = height, .resizable = false, .vsync = false},
            error);
        if (!window) skipReason = error;
    }
    static void TearDownTestSuite() {
        window.reset(); // the context goes before its display
        display.reset();
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "no virtual display with OpenGL ES 3.0 here: " << skipReason;
    }

    static inline std::unique_ptr<render::VirtualDisplay> display;
    static inline std::unique_ptr<render::Window> window;
    static inline std::string skipReason;
};

} // namespace tapstrike::testing_support
