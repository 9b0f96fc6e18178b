#pragma once
// What a run has done so far, counted from what the game reports to the platform: level ends
// from the "level_finish" analytics events, adverts from the presenter that plays them. The app
// wraps the platform's analytics reporter and advert presenter to watch them, so the game needs
// no hook of its own.

#include "sdk/ads/ad_presenter.h"
#include "sdk/analytics/analytics_reporter.h"

#include <memory>

namespace app {

struct RunTally {
    int levelsWon = 0;
    int levelsLost = 0;
    int levelStarts = 0;
    int kills = 0;           ///< enemies killed on levels that have ended
    int adsInterstitial = 0; ///< interstitial adverts shown
    int adsRewarded = 0;     ///< rewarded adverts shown

    [[nodiscard]] int LevelEnds() const noexcept { return levelsWon + levelsLost; }
};

/// Forwards every event to the reporter it wraps and counts level starts and ends into a tally.
class TallyingAnalytics final : public sdk::AnalyticsReporter {
public:
    /// `tally` must outlive the reporter. `inner` may be null (events are then only counted).
    TallyingAnalytics(std::unique_ptr<sdk::AnalyticsReporter> inner, RunTally& tally);

    void ReportEvent(std::string_view eventName,
                     const sdk::AnalyticsParameters& parameters) override;

private:
    std::unique_ptr<sdk::AnalyticsReporter> inner;
    RunTally& tally;
};

/// Presents adverts through the presenter it wraps and counts them by format into a tally.
class TallyingAdPresenter final : public sdk::AdPresenter {
public:
    /// `tally` must outlive the presenter; `inner` must not be null.
    TallyingAdPresenter(std::unique_ptr<sdk::AdPresenter> inner, RunTally& tally);

    void Begin(const sdk::AdPresentation& advert) override;
    [[nodiscard]] sdk::AdPresentationProgress Advance(double realSeconds) override;

private:
    std::unique_ptr<sdk::AdPresenter> inner;
    RunTally& tally;
};

} // namespace app
