#pragma once
// The game's adapter to the advert mediation SDK, and the only code that talks to it: starts the
// SDK, keeps one interstitial and one rewarded advert loaded (retrying failed loads after 2, 4,
// ... 64 seconds of real time), shows them when AdsManager asks, reports each step to analytics
// and runs the requester's completion once the advert has been seen.

#include "engine/core/engine.h"
#include "sdk/ads/ad_mediation.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class HomeScreen final : public engine::Behaviour {
public:
    /// Longest wait before a failed load is tried again: 2^6 seconds of real time. Real time,
    /// because the game is frozen while the second-chance window waits for a rewarded advert.
    static constexpr int MaxRetryExponent = 6;

    // --- requests (from AdsManager) ---
    /// Shows the interstitial if one is ready; `onReward` runs once, when it is dismissed.
    /// Otherwise writes "cant show inter" to the error log and reports the failure.
    void ShowInterstitial(std::function<void()> onReward, std::string_view placement);
    /// Shows the rewarded advert if one is ready; `onSuccessAction` runs once, when its reward is
    /// granted. Otherwise reports it as not available. The two replace parameters are unused.
    /// `onNoReward` (may be empty) runs once instead when this request ends without a reward:
    /// nothing was ready, the advert failed to display or it was closed early.
    void ShowRewardedAd(std::function<void()> onSuccessAction, std::string_view placement,
                        std::string_view replaceParameter1 = {},
                        std::string_view replaceParameter2 = {},
                        std::function<void()> onNoReward = {});
    /// True when the SDK has a rewarded advert loaded and ready to show.
    [[nodiscard]] bool CanShowRewarded() const;

    // --- hooks ---
    void WhenCreated() override;
    /// Subscribes to the SDK, gives it the key of the advert settings and starts it.
    void StartStep() override;
    /// Drops the subscriptions: the SDK must not call into a behaviour that is gone.
    void WhenDestroyed() override;

private:
    [[nodiscard]] sdk::AdMediation& Sdk() const;
    [[nodiscard]] const std::string& UnitOf(sdk::AdFormat format) const;
    void Initialised();
    void SetUpInterstitials();
    void SetUpRewarded();
    void Load(sdk::AdFormat format);
    void RetryLoad(sdk::AdFormat format, int& retryAttempt);
    engine::Routine LoadAfter(sdk::AdFormat format, double realSeconds);
    /// The shown rewarded advert ended without its reward: its requester hears of it once.
    void RewardMissed();
    void RestartInterstitialInterval();
    void ReportInterstitial(std::string_view state, std::string_view placement,
                            std::string_view result);
    void ReportRewarded(std::string_view state, std::string_view placement,
                        std::string_view result);

    // interstitial events
    void InterstitialLoaded();
    void InterstitialLoadFailed(int errorCode);
    void InterstitialDisplayFailed(int errorCode);
    void InterstitialHidden();
    // rewarded events
    void RewardedLoaded();
    void RewardedLoadFailed(int errorCode);
    void RewardedDisplayFailed(int errorCode);
    void RewardedDisplayed();
    void RewardedClicked();
    void RewardedHidden();
    void RewardedRewardReceived();

    // settings (the key itself is handed to the SDK and not kept)
    bool configured = false; ///< usable advert settings were found
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    bool subscribed = false; ///< handlers are set on the SDK

    // load retries
    int interstitialRetryAttempt = 0; ///< consecutive failed interstitial loads
    int rewardedRetryAttempt = 0;     ///< consecutive failed rewarded loads

    // Completions, one per format and armed only while that format's advert is on screen, so an
    // event of one format never runs the other's, and each runs at most once per view.
    std::function<void()> onInterstitialSeenAction; ///< runs when the shown interstitial closes
    std::function<void()> onRewardSeenActions;  ///< runs when the shown advert grants its reward
    std::function<void()> onRewardMissedAction; ///< runs when it ends without granting it

    /// Placement of the most recent show request of either format: the failures that arrive
    /// later (a display failure, a failed rewarded load) are reported with it.
    std::string lastTryPlacement;
};

} // namespace game
