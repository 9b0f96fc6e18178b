#pragma once
// When a screenshot run takes its frame. `--at` counts seconds of the run: game seconds plus the
// real seconds the game spent frozen (time scale 0: the second-chance window, an advert), so
// that `--at` can reach a frozen scene.

#include "engine/time/time.h"

namespace app {

class ScreenshotMoment {
public:
    /// `at`: seconds of the run, as `--at` gives them.
    explicit ScreenshotMoment(double at) noexcept : at(at) {}

    /// Counts the frame just run: its real time, when the game was frozen in it.
    void Track(const engine::Time& time) noexcept;
    /// Seconds of the run now.
    [[nodiscard]] double Now(const engine::Time& time) const noexcept;
    /// The moment has come, or comes within `early` seconds; or a minute of real time past it
    /// has gone by, should the run's clock stand still (a paused menu) and never get there.
    [[nodiscard]] bool Due(const engine::Time& time, double early = 0.0) const noexcept;

private:
    double at;                  ///< seconds of the run
    double frozenSeconds = 0.0; ///< real seconds the game spent at time scale 0
};

} // namespace app
