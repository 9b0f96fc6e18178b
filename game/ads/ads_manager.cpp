// Interstitial pacing and the completions of advert requests.
#include "game/ads/ads_manager.h"

#include "engine/assets/content_check.h"
#include "game/analytics/gameplay_analytics.h"

namespace game {

AdsManager::~AdsManager() {
    // WhenDestroyed releases the slot too; repeating it here covers an instance that goes without
    // that hook. Release must therefore tolerate a second call for the same instance.
    ReleaseSlot();
}

void AdsManager::WhenCreated() {
    current.Take(*this, GetEngine());
    // The object outlives scene changes, so the interval keeps running from one scene to the next
    // instead of starting over.
    GetEngine().KeepAcrossScenes(Object());
}

void AdsManager::StartStep() {
    // Until this routine runs nothing sets canShowInter, so interstitial requests made earlier are
    // dropped.
    StartRoutine(AdsDelayerUpdate());
}

void AdsManager::WhenDestroyed() {
    ReleaseSlot();
}

void AdsManager::Fields(engine::FieldVisitor& visitor) {
    visitor.Field("usedAdsMediator", usedAdsMediator);
    visitor.Field("replaceSymbol", replaceSymbol);
}

void AdsManager::CheckBuilt(engine::ContentCheck& check) const {
    // Uses the same search as Mediator(), so content that relies on the fallback is refused here
    // rather than failing the assert at the first request. A named adapter is accepted without
    // being resolved.
    if (usedAdsMediator.IsEmpty() && Object().FindBehaviourInChildren<HomeScreen>(true) == nullptr)
        check.Refuse("usedAdsMediator",
                     "expected the HomeScreen that shows the adverts: name it here, or put one on "
                     "this object or below it");
}

void AdsManager::ReleaseSlot() noexcept {
    current.Release(*this);
}

// ---------------------------------------------------------------- the interval

engine::Routine AdsManager::AdsDelayerUpdate() {
    ResetTimer(); // the first interstitial waits for the interval too
    // Ends the routine once no instance holds the slot.
    while (Current() != nullptr) {
        co_await engine::EndOfFrame{};
        // The comparison is strict: with an interval begun at 100 s, the flag is still false at
        // 130 s exactly and turns true at the first frame end after it. It then stays true until
        // ResetTimer.
        if (GetTime().GameTime() - lastShownDateTime > static_cast<double>(interDelayTimer))
            canShowInter = true;
    }
}

void AdsManager::ResetTimer() {
    // Time and flag change together. Clearing the flag alone would let the next frame end set it
    // again at once; moving the time alone would leave the gate open.
    lastShownDateTime = GetTime().GameTime();
    canShowInter = false;
}

// ---------------------------------------------------------------- requests

void AdsManager::TryShowInterstitial(std::string_view placement, int level_number,
                                     std::string_view level_name, int level_count,
                                     std::string_view level_diff, bool level_random,
                                     std::string_view level_type) {
    // Copies the texts because the completion may run after the caller's views have expired.
    AdvertRequest request{std::string(placement),
                          "watched",
                          level_number,
                          std::string(level_name),
                          level_count,
                          std::string(level_diff),
                          level_random,
                          std::string(level_type)};
    // A request refused here is not queued; the caller has to ask again at its next occasion.
    if (!canShowInter) return;

    // Not cleared here: if nothing is shown, the next screen's request tries again.
    auto completion = [manager = engine::Ref<AdsManager>(*this), request = std::move(request)] {
        // The advert can outlast the manager, so the completion holds a Ref and does nothing when
        // the manager is gone.
        if (!manager) return;
        GameplayAnalytics::Instance(manager->GetEngine())
            .InterShowing("video_ads_watch", request.placement, request.result,
                          request.level_number, request.level_name, request.level_count,
                          request.level_diff, request.level_random, request.level_type);
        // The interval counts from the completion, not from the request, so time spent on the
        // advert does not use it up.
        manager->ResetTimer();
    };
    // Passes the caller's placement, since the request's own copy has moved into the completion.
    Mediator().ShowInterstitial(std::move(completion), placement);
}

void AdsManager::TryShowRewardedVideo(std::function<void()> onReward, std::string_view placement,
                                      int level_number, std::string_view level_name,
                                      int level_count, std::string_view level_diff,
                                      bool level_random, std::string_view level_type,
                                      std::function<void()> onNoReward) {
    AdvertRequest request{std::string(placement),
                          "watched",
                          level_number,
                          std::string(level_name),
                          level_count,
                          std::string(level_diff),
                          level_random,
                          std::string(level_type)};
    isShowing = true;

    // The caller's reward first, then the interval restart, then the view's report.
    auto chain = [manager = engine::Ref<AdsManager>(*this), onReward = std::move(onReward),
                  request = std::move(request)] {
        // Runs before the manager is tested, so the reward is granted even if the manager has
        // gone. The test has to come after it as well, because the callback may itself bring the
        // manager's end.
        if (onReward) onReward();
        if (!manager) return;
        // A rewarded view also pushes back the next interstitial: with an interval begun at 70 s
        // and a reward at 95 s, the gate opens after 125 s instead of 100 s.
        manager->ResetTimer();
        manager->isShowing = false;
        GameplayAnalytics::Instance(manager->GetEngine())
            .AdsShowing("video_ads_watch", request.placement, request.result, request.level_number,
                        request.level_name, request.level_count, request.level_diff,
                        request.level_random, request.level_type);
    };
    // onNoReward goes to the adapter outside the chain, so a request without a reward neither
    // restarts the interval nor reports a view. The interstitial gate is not consulted for
    // rewarded adverts.
    Mediator().ShowRewardedAd(std::move(chain), placement, {}, {}, std::move(onNoReward));
}

bool AdsManager::CanShowRewarded() const {
    return Mediator().CanShowRewarded();
}

HomeScreen& AdsManager::Mediator() const {
    // Resolved anew on each call, so no pointer is kept that could go stale. The search is used
    // just when no adapter is named; a named one that yields null meets the assert instead of
    // falling back.
    HomeScreen* mediator = usedAdsMediator.IsEmpty()
                               ? Object().FindBehaviourInChildren<HomeScreen>(true)
                               : usedAdsMediator.Get();
    ENGINE_ASSERT(mediator != nullptr,
                  "AdsManager on {} has no advert adapter: set usedAdsMediator in the base scene "
                  "or put a HomeScreen on the same object",
                  Object().Describe());
    return *mediator;
}

} // namespace game
