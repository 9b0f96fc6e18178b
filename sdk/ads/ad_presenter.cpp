// Headless advert presentation.
#include "sdk/ads/ad_presenter.h"

#include "engine/core/assert.h"

namespace sdk {

// Plays an advert by counting time alone: Begin stores it and restarts the clock, and Advance adds
// seconds until the closing time, then reports finished once and frees the presenter for the next
// Begin.
void HeadlessAdPresenter::Begin(const AdPresentation& advert) {
    ENGINE_ASSERT(!presenting, "HeadlessAdPresenter: Begin while an advert is presented; wait for "
                               "the finished progress first");
    current = advert;
    elapsedSeconds = 0.0;
    presenting = true;
    ++presentationCount;
}

AdPresentationProgress HeadlessAdPresenter::Advance(double realSeconds) {
    AdPresentationProgress progress;
    if (!presenting) return progress;
    elapsedSeconds += realSeconds;
    // A 5 s advert closes at 2.5 s for an early closer, and then never counts as watched, even if
    // one large step passes 5 s.
    const double closesAt =
        current.viewerClosesEarly ? current.durationSeconds * 0.5 : current.durationSeconds;
    if (elapsedSeconds >= closesAt) {
        presenting = false;
        progress.finished = true;
        progress.watchedToEnd = !current.viewerClosesEarly;
    }
    return progress;
}

} // namespace sdk
