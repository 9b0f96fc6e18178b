// The scripted pointer: plays its events frame by frame.
#include "engine/input/scripted_pointer_source.h"

#include <algorithm>

namespace engine {

// The search starts at `next`, so events already played never move and `next` stays correct. An
// event for a frame that has passed lands in the unplayed part and plays on the next Sample.
void ScriptedPointerSource::Add(const Event& event) {
    // Keep the order given among events of one frame (a press and release in the same frame).
    const auto at =
        std::upper_bound(events.begin() + static_cast<std::ptrdiff_t>(next), events.end(), event,
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
    events.insert(at, event);
}

void ScriptedPointerSource::PressAt(std::uint64_t frame, const Vec2& at) {
    Add({frame, Kind::Press, at});
}
void ScriptedPointerSource::ReleaseAt(std::uint64_t frame) {
    Add({frame, Kind::Release, Vec2(0.0f)});
}
void ScriptedPointerSource::MoveAt(std::uint64_t frame, const Vec2& at) {
    Add({frame, Kind::Move, at});
}

void ScriptedPointerSource::TapAt(std::uint64_t frame, const Vec2& at) {
    PressAt(frame, at);
    ReleaseAt(frame + 1);
}

void ScriptedPointerSource::Tap(const Vec2& at) {
    queuedTaps.push_back(at);
}

PointerSample ScriptedPointerSource::Sample(std::uint64_t frame) {
    PointerSample sample;
    // Using <= also plays events whose frame was skipped or already over. A press and release in
    // one frame set both wentDown and wentUp and leave `pressed` false.
    for (; next < events.size() && events[next].frame <= frame; ++next) {
        const Event& event = events[next];
        switch (event.kind) {
        case Kind::Press:
            position = event.position;
            // A press while already down moves the pointer but is not a new touch.
            if (!pressed) sample.wentDown = true;
            pressed = true;
            break;
        case Kind::Release:
            if (pressed) sample.wentUp = true;
            pressed = false;
            break;
        case Kind::Move:
            position = event.position;
            break;
        }
    }
    // Release and press are exclusive branches, so a queued tap is down for one sample and two
    // taps take four: down, up, down, up. Scripted events ran first, so a press they hold keeps
    // the queue waiting.
    if (releaseQueuedTap) {
        releaseQueuedTap = false;
        if (pressed) sample.wentUp = true;
        pressed = false;
    } else if (!queuedTaps.empty() && !pressed) {
        position = queuedTaps.front();
        queuedTaps.pop_front();
        pressed = true;
        sample.wentDown = true;
        releaseQueuedTap = true;
    }
    lastSampled = frame;
    sample.pressed = pressed;
    sample.position = position;
    return sample;
}

} // namespace engine
