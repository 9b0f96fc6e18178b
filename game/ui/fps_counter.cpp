// Counting frames over an interval and showing the rate.
#include "game/ui/fps_counter.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"
#include "game/ui/number_format.h"

#include <cmath>

namespace game {

void FPSCounter::WhenCreated() {
    textMesh = Object().FindBehaviour<engine::TextLabel>();
}

// Checked when counting rather than once when loaded: the developer panel's inspector edits the
// field while the game runs.
void FPSCounter::ReplaceBadFrequency() {
    GetLog().Error("{} ({}): frequency must be a positive number of seconds, found {}; counting "
                   "over {} s instead",
                   Describe(), Object().Path(), frequency, DefaultFrequency);
    frequency = DefaultFrequency;
}

void FPSCounter::AfterFrameStep() {
    if (!(frequency > 0.0f)) ReplaceBadFrequency(); // NaN included
    timer += GetTime().DeltaTime();
    frameCount += 1;
    if (timer < frequency) return;
    timer = 0.0f; // the overshoot is dropped
    // Divided by the nominal interval, not the time counted; halves go to the even neighbour.
    const float rate = static_cast<float>(frameCount) / frequency;
    if (textMesh.IsAlive())
        textMesh->SetText(FormatInteger(static_cast<std::int64_t>(std::nearbyint(rate))));
    frameCount = 0;
}

void FPSCounter::Fields(engine::FieldVisitor& v) {
    v.Field("frequency", frequency);
    if (!(frequency > 0.0f)) v.Refuse("frequency", "a positive number of seconds"); // NaN too
}

} // namespace game
