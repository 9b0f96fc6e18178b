#pragma once
// Pointer input of one Engine: once a frame, in the input phase, the module asks its source what
// the primary pointer (the first finger, or the left mouse button) did during the frame. Game
// code reads the result for the whole frame. Positions are in pixels with the origin at the
// bottom-left corner of the screen, like the camera's screen points.

#include "engine/core/engine.h"
#include "engine/math/math.h"

#include <cstdint>
#include <memory>

namespace engine {

class ScriptedPointerSource;

/// What the primary pointer did during one frame.
struct PointerSample {
    bool pressed = false;  ///< down at the end of the frame
    bool wentDown = false; ///< touched down at least once during the frame
    bool wentUp = false;   ///< was released at least once during the frame
    Vec2 position{0.0f};   ///< last known position, pixels from the bottom-left corner
};

/// Where pointer samples come from: the window's events, a script, a recording.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    /// What happened during frame number `frame` (Time::FrameCount); called once per frame.
    [[nodiscard]] virtual PointerSample Sample(std::uint64_t frame) = 0;
};

class PointerInput final : public EngineModule {
public:
    explicit PointerInput(Engine& engine);
    ~PointerInput() override;
    PointerInput(const PointerInput&) = delete; // owns its source
    PointerInput& operator=(const PointerInput&) = delete;

    // --- this frame ---
    /// The primary pointer touched down this frame (only the frame of the press counts).
    [[nodiscard]] bool WentDown() const noexcept { return current.wentDown; }
    /// The primary pointer was released this frame.
    [[nodiscard]] bool WentUp() const noexcept { return current.wentUp; }
    /// The primary pointer is down.
    [[nodiscard]] bool IsHeld() const noexcept { return current.pressed; }
    /// Pixels from the bottom-left corner; the last known place while nothing touches.
    [[nodiscard]] Vec2 Position() const noexcept { return current.position; }
    [[nodiscard]] const PointerSample& Current() const noexcept { return current; }

    // --- source ---
    /// Replaces the source (nullptr: no pointer at all); takes effect from the next frame.
    void SetSource(std::unique_ptr<PointerSource> source);
    [[nodiscard]] PointerSource* Source() const noexcept { return source.get(); }
    /// The scripted source, installed on first use (for tests and the bot).
    ScriptedPointerSource& Scripted();

    /// Phase 1: samples the source for this frame.
    void SampleInput() override;

private:
    Engine& engine;
    std::unique_ptr<PointerSource> source;
    PointerSample current;
};

} // namespace engine
