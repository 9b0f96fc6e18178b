// The moment of a screenshot run.
#include "app/screenshot_moment.h"

namespace app {

void ScreenshotMoment::Track(const engine::Time& time) noexcept {
    // Call once per frame: a second call would add the same frozen frame again.
    if (time.TimeScale() == 0.0f) frozenSeconds += time.UnscaledDeltaTime();
}

double ScreenshotMoment::Now(const engine::Time& time) const noexcept {
    return time.GameTime() + frozenSeconds;
}

bool ScreenshotMoment::Due(const engine::Time& time, double early) const noexcept {
    const double moment = at - early;
    // The tiny margin absorbs rounding in summed frame times.
    return Now(time) + 1e-9 >= moment || time.RealTime() >= moment + 60.0;
}

} // namespace app
