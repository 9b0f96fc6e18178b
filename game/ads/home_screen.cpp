// Advert SDK adapter: start-up, loading with retries, showing, and the SDK's events.
#include "game/ads/home_screen.h"

#include "game/ads/ads_manager.h"
#include "game/ads/advert_settings.h"
#include "game/analytics/gameplay_analytics.h"
#include "sdk/services/platform_services.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace game {

using sdk::AdFormat;

namespace {
/// Takes the armed completion out of its slot, so that it runs once even if the SDK repeats
/// the event or the completion makes a new request.
[[nodiscard]] std::function<void()> Disarm(std::function<void()>& slot) {
    // std::exchange leaves the slot definitely empty, whereas a plain move would leave the
    // std::function in an unspecified state.
    return std::exchange(slot, nullptr);
}
} // namespace

// ---------------------------------------------------------------- set-up

void HomeScreen::WhenCreated() {
    GetEngine().KeepAcrossScenes(Object());
}

void HomeScreen::StartStep() {
    const sdk::AdSettingsResult& settings = GetEngine().Module<AdvertSettings>().Current();
    if (!settings.error.empty()) {
        // Without a key and units the SDK is never started; every request takes its failure path.
        GetLog().Error("ads: adverts are off: {}", settings.error);
        return;
    }
    // Until this is set, both show paths stop before asking the SDK about a unit, so the ids must
    // be filled in the same step.
    configured = true;
    interstitialAdUnitId = settings.settings.interstitialAdUnitId;
    rewardedAdUnitId = settings.settings.rewardedAdUnitId;

    subscribed = true;
    // Installed before Initialise, so that a start-up that completes at once is still heard. The
    // first loads are asked for only from this handler.
    Sdk().SetInitialisedHandler([this] { Initialised(); });
    Sdk().SetSdkKey(settings.settings.sdkKey);
    Sdk().Initialise();
}

void HomeScreen::WhenDestroyed() {
    // Nothing was installed when StartStep never ran or found no usable settings.
    if (!subscribed) return;
    subscribed = false;
    // The handlers capture a bare `this`, so they must be emptied before the object goes; a late
    // SDK event would otherwise call into a destroyed object.
    Sdk().SetInitialisedHandler({});
    Sdk().SetFormatHandlers(AdFormat::Interstitial, {});
    Sdk().SetFormatHandlers(AdFormat::Rewarded, {});
}

void HomeScreen::Initialised() {
    GetLog().Info("Advert SDK initialised");
    SetUpInterstitials();
    SetUpRewarded();
}

void HomeScreen::SetUpInterstitials() {
    sdk::AdFormatHandlers handlers;
    handlers.loaded = [this] { InterstitialLoaded(); };
    handlers.loadFailed = [this](int code) { InterstitialLoadFailed(code); };
    handlers.displayFailed = [this](int code) { InterstitialDisplayFailed(code); };
    handlers.hidden = [this] { InterstitialHidden(); };
    // Handlers go in before the first load, so that its outcome cannot be missed.
    Sdk().SetFormatHandlers(AdFormat::Interstitial, std::move(handlers));
    Load(AdFormat::Interstitial);
}

void HomeScreen::SetUpRewarded() {
    sdk::AdFormatHandlers handlers;
    handlers.loaded = [this] { RewardedLoaded(); };
    handlers.loadFailed = [this](int code) { RewardedLoadFailed(code); };
    handlers.displayed = [this] { RewardedDisplayed(); };
    handlers.displayFailed = [this](int code) { RewardedDisplayFailed(code); };
    handlers.clicked = [this] { RewardedClicked(); };
    handlers.hidden = [this] { RewardedHidden(); };
    handlers.rewardReceived = [this] { RewardedRewardReceived(); };
    Sdk().SetFormatHandlers(AdFormat::Rewarded, std::move(handlers));
    Load(AdFormat::Rewarded);
}

// ---------------------------------------------------------------- requests

void HomeScreen::ShowInterstitial(std::function<void()> onReward, std::string_view placement) {
    // Kept because the SDK's failure events carry only an error code; their reports take the
    // placement from here. It is updated even when no advert can be shown.
    lastTryPlacement = std::string(placement);
    if (configured && Sdk().IsReady(AdFormat::Interstitial, interstitialAdUnitId)) {
        ReportInterstitial("video_ads_available", placement, "success");
        // Armed before Show, in case the SDK raises an event from inside that call.
        onInterstitialSeenAction = std::move(onReward);
        Sdk().Show(AdFormat::Interstitial, interstitialAdUnitId);
        return;
    }
    // On this path onReward is dropped without running, and the caller is not told; ShowRewardedAd
    // differs by running onNoReward.
    GetLog().Error("cant show inter");
    ReportInterstitial("video_ads_available", placement, "failed");
}

void HomeScreen::ShowRewardedAd(std::function<void()> onSuccessAction, std::string_view placement,
                                std::string_view /*replaceParameter1*/,
                                std::string_view /*replaceParameter2*/,
                                std::function<void()> onNoReward) {
    lastTryPlacement = std::string(placement);
    if (CanShowRewarded()) {
        ReportRewarded("video_ads_available", placement, "success");
        ReportRewarded("video_ads_started", placement, "success");
        // At most one of this pair runs for an advert: the reward event clears the missed action,
        // and a close or display failure clears the success action.
        onRewardSeenActions = std::move(onSuccessAction);
        onRewardMissedAction = std::move(onNoReward);
        Sdk().Show(AdFormat::Rewarded, rewardedAdUnitId);
        return;
    }
    ReportRewarded("video_ads_available", placement, "not_available");
    // Runs before ShowRewardedAd returns, so the caller must be ready for it during the call.
    if (onNoReward) onNoReward();
}

bool HomeScreen::CanShowRewarded() const {
    return configured && Sdk().IsReady(AdFormat::Rewarded, rewardedAdUnitId);
}

// ---------------------------------------------------------------- interstitial events

void HomeScreen::InterstitialLoaded() {
    GetLog().Info("Interstitial loaded");
    // Restarts the back-off, so the next load failure waits 2 seconds again.
    interstitialRetryAttempt = 0;
}

void HomeScreen::InterstitialLoadFailed(int errorCode) {
    GetLog().Info("Interstitial failed to load with error code: {}", errorCode);
    // The counter is passed by reference, so each format lengthens its own delay independently.
    RetryLoad(AdFormat::Interstitial, interstitialRetryAttempt);
}

void HomeScreen::InterstitialDisplayFailed(int errorCode) {
    GetLog().Info("Interstitial failed to display with error code: {}", errorCode);
    onInterstitialSeenAction = nullptr; // never seen: its completion must not run later
    ReportInterstitial("video_ads_started", lastTryPlacement, "failed_display");
    // Reloads at once and leaves the retry counter alone; the growing delay is for failed loads
    // only.
    Load(AdFormat::Interstitial);
}

void HomeScreen::InterstitialHidden() {
    GetLog().Info("Interstitial dismissed");
    // Closing is what counts as seen for this format, which has no reward handler.
    if (auto completion = Disarm(onInterstitialSeenAction)) completion();
    RestartInterstitialInterval();
    Load(AdFormat::Interstitial);
}

// ---------------------------------------------------------------- rewarded events

void HomeScreen::RewardedLoaded() {
    GetLog().Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void HomeScreen::RewardedLoadFailed(int errorCode) {
    GetLog().Info("Rewarded ad failed to load with error code: {}", errorCode);
    // A load is not tied to a request, so this reports the placement last asked for.
    ReportRewarded("video_ads_started", lastTryPlacement, "failed_load");
    RetryLoad(AdFormat::Rewarded, rewardedRetryAttempt);
}

void HomeScreen::RewardedDisplayFailed(int errorCode) {
    GetLog().Info("Rewarded ad failed to display with error code: {}", errorCode);
    ReportRewarded("video_ads_started", lastTryPlacement, "failed_display");
    Load(AdFormat::Rewarded);
    RewardMissed();
}

void HomeScreen::RewardedDisplayed() {
    GetLog().Info("Rewarded ad displayed");
}

void HomeScreen::RewardedClicked() {
    GetLog().Info("Rewarded ad clicked");
}

void HomeScreen::RewardedHidden() {
    GetLog().Info("Rewarded ad dismissed");
    // The reward comes before the close; an advert closed without it grants nothing later.
    Load(AdFormat::Rewarded);
    // After a granted reward both slots are normally empty already, and this does nothing.
    RewardMissed();
}

void HomeScreen::RewardedRewardReceived() {
    GetLog().Info("Rewarded ad received reward");
    // Cleared before the completion runs: the completion may request another advert, and clearing
    // afterwards would wipe that request's own missed action.
    onRewardMissedAction = nullptr; // rewarded: its close is no miss
    if (auto completion = Disarm(onRewardSeenActions)) completion();
    // A rewarded advert also restarts the wait for the next interstitial.
    RestartInterstitialInterval();
}

void HomeScreen::RewardMissed() {
    // Dropped before the missed action runs, since that action may arm a new request whose success
    // action must survive.
    onRewardSeenActions = nullptr;
    // After the reload was asked for, so that the requester may find it under way.
    if (auto missed = Disarm(onRewardMissedAction)) missed();
}

// ---------------------------------------------------------------- helpers

sdk::AdMediation& HomeScreen::Sdk() const {
    return GetEngine().Module<sdk::PlatformServices>().Ads();
}

const std::string& HomeScreen::UnitOf(AdFormat format) const {
    // Every format other than Interstitial gets the rewarded unit, so a further format would need
    // its own branch.
    return format == AdFormat::Interstitial ? interstitialAdUnitId : rewardedAdUnitId;
}

void HomeScreen::Load(AdFormat format) {
    Sdk().Load(format, UnitOf(format));
}

void HomeScreen::RetryLoad(AdFormat format, int& retryAttempt) {
    // Stops at the largest int, because incrementing past it is undefined behaviour.
    if (retryAttempt < std::numeric_limits<int>::max()) ++retryAttempt;
    // The delay doubles with each failure in a row: attempt 1 gives 1 << 1 = 2 seconds, attempt 3
    // gives 8. MaxRetryExponent caps both the wait and the shift, which would be undefined once it
    // reached the width of int.
    const double delaySeconds = static_cast<double>(1 << std::min(MaxRetryExponent, retryAttempt));
    StartRoutine(LoadAfter(format, delaySeconds));
}

// Waits in real time: a delayed call counts game time, which stands still while a frozen game
// waits for this very advert, and the retry would never come.
engine::Routine HomeScreen::LoadAfter(AdFormat format, double realSeconds) {
    co_await engine::RealSeconds{realSeconds};
    Load(format);
}

void HomeScreen::RestartInterstitialInterval() {
    // Without a manager there is no timer to restart, and the advert events carry on.
    if (AdsManager* manager = AdsManager::Current()) manager->ResetTimer();
}

void HomeScreen::ReportInterstitial(std::string_view state, std::string_view placement,
                                    std::string_view result) {
    GameplayAnalytics::Instance(GetEngine())
        .InterShowing(state, placement, result, -1, "", -1, "", false, "");
}

void HomeScreen::ReportRewarded(std::string_view state, std::string_view placement,
                                std::string_view result) {
    GameplayAnalytics::Instance(GetEngine())
        .AdsShowing(state, placement, result, -1, "", -1, "", false, "");
}

} // namespace game
