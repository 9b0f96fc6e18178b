#pragma once
// A pointer driven by a script: presses and releases at chosen frames, or taps queued to run on
// the next frames. Tests and the autoplay bot use it through the same path as a finger.

#include "engine/input/pointer_input.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace engine {

class ScriptedPointerSource final : public PointerSource {
public:
    // --- at chosen frames (Time::FrameCount numbers; the first frame is 1) ---
    /// Touches down at `position` in `frame`.
    void PressAt(std::uint64_t frame, const Vec2& position);
    /// Lets go in `frame` (at the last position).
    void ReleaseAt(std::uint64_t frame);
    /// Moves a held (or hovering) pointer in `frame`.
    void MoveAt(std::uint64_t frame, const Vec2& position);
    /// Down in `frame`, up in the frame after.
    void TapAt(std::uint64_t frame, const Vec2& position);

    // --- as soon as possible ---
    /// Down in the next frame sampled, up in the frame after; taps queue one after another and
    /// wait while a scripted press holds the pointer.
    void Tap(const Vec2& position);

    /// Nothing scripted is left to happen.
    [[nodiscard]] bool IsIdle() const noexcept {
        return next == events.size() && queuedTaps.empty() && !releaseQueuedTap;
    }
    [[nodiscard]] std::uint64_t LastSampledFrame() const noexcept { return lastSampled; }

    [[nodiscard]] PointerSample Sample(std::uint64_t frame) override;

private:
    enum class Kind : std::uint8_t { Press, Release, Move };
    struct Event {
        std::uint64_t frame;
        Kind kind;
        Vec2 position;
    };
    void Add(const Event& event);

    std::vector<Event> events; // sorted by frame; equal frames keep the order given
    std::size_t next = 0;      // first event not yet played
    std::uint64_t lastSampled = 0;
    std::deque<Vec2> queuedTaps;   // Tap() positions not yet pressed
    bool releaseQueuedTap = false; // a queued tap went down last frame
    bool pressed = false;
    Vec2 position{0.0f};
};

} // namespace engine
