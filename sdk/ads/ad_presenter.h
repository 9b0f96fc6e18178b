// How a shown advert reaches the viewer. The local network hands each advert to a presenter:
// headless runs count time; the windowed app draws a full-screen advert with a countdown and a
// close control.
#pragma once

#include "sdk/ads/ad_mediation.h"

namespace sdk {

/// One advert to present.
struct AdPresentation {
    AdFormat format = AdFormat::Interstitial;
    double durationSeconds = 0.0;   ///< real seconds until the advert has played to its end
    bool viewerClosesEarly = false; ///< headless stand-in for a viewer who closes before the end
};

/// What happened to the advert during one Advance.
struct AdPresentationProgress {
    int clicks = 0;            ///< the viewer pressed the advert this many times
    bool finished = false;     ///< the advert is closed; the presenter is free again
    bool watchedToEnd = false; ///< with finished: played to its end before it closed
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;

    /// Starts presenting `advert`; called only while no other advert is presented.
    virtual void Begin(const AdPresentation& advert) = 0;
    /// Advances the advert by real seconds.
    [[nodiscard]] virtual AdPresentationProgress Advance(double realSeconds) = 0;
};

/// Presenter without a display: the advert plays for its duration and closes by itself, or
/// closes halfway when the viewer closes early. It never clicks.
class HeadlessAdPresenter final : public AdPresenter {
public:
    void Begin(const AdPresentation& advert) override;
    [[nodiscard]] AdPresentationProgress Advance(double realSeconds) override;

    /// Adverts begun so far.
    [[nodiscard]] int PresentationCount() const noexcept { return presentationCount; }
    /// True while an advert is presented.
    [[nodiscard]] bool IsPresenting() const noexcept { return presenting; }

private:
    AdPresentation current;
    double elapsedSeconds = 0.0;
    bool presenting = false;
    int presentationCount = 0;
};

} // namespace sdk
