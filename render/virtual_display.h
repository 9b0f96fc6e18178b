#pragma once
// A private X server without a screen (Xvfb) for the picture test, the frame-time benchmark and
// screenshots on machines without a display. It picks a free display number itself and is
// always stopped when the object goes.

#include <memory>
#include <string>

namespace render {

class VirtualDisplay {
public:
    /// Starts Xvfb with one `width`×`height` screen and points $DISPLAY at it; returns null with
    /// `error` saying why when Xvfb is not installed or does not start within a few seconds.
    [[nodiscard]] static std::unique_ptr<VirtualDisplay> Start(int width, int height,
                                                               std::string& error);
    /// Stops the server and restores the previous $DISPLAY.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete; // owns a child process
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// ":42".
    [[nodiscard]] const std::string& Name() const noexcept { return name; }

private:
    VirtualDisplay() = default;
    int pid = -1;
    std::string name;
    std::string previousDisplay;
    bool hadDisplay = false;
};

} // namespace render
