#pragma once
// The game's single entry point for adverts: lets an interstitial through at most once per 30
// seconds of game time, forwards rewarded requests to the advert adapter, and attaches to each
// request what must run once the advert has been seen (the view's report, the interval restart).

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "game/ads/home_screen.h"
#include "game/records/instance_slot.h"

#include <functional>
#include <string>
#include <string_view>

namespace game {

class AdsManager final : public engine::Behaviour {
public:
    ~AdsManager() override;

    /// The one instance, set when its object is created and cleared when it goes; nullptr
    /// when there is none.
    [[nodiscard]] static AdsManager* Current() noexcept { return current; }

    // --- requests ---
    /// Shows an interstitial when the interval has run out and the adapter has one ready;
    /// dropped silently while the interval runs.
    void TryShowInterstitial(std::string_view placement, int level_number,
                             std::string_view level_name, int level_count,
                             std::string_view level_diff, bool level_random,
                             std::string_view level_type);
    /// Asks the adapter for a rewarded advert; `onReward` (may be empty) runs when its reward is
    /// granted, before the interval restarts and the view is reported. Callers check
    /// CanShowRewarded() first. `onNoReward` (may be empty) runs instead when the request ends
    /// without a reward (not shown, failed to display, closed early), so a caller that stopped
    /// its own clock for the advert can start it again.
    void TryShowRewardedVideo(std::function<void()> onReward, std::string_view placement,
                              int level_number, std::string_view level_name, int level_count,
                              std::string_view level_diff, bool level_random,
                              std::string_view level_type, std::function<void()> onNoReward = {});
    /// Restarts the interstitial interval from the current game time.
    void ResetTimer();

    // --- queries ---
    /// True when the adapter has a rewarded advert loaded and ready.
    [[nodiscard]] bool CanShowRewarded() const;
    /// True once more than interDelayTimer seconds of game time passed since the interval began.
    [[nodiscard]] bool CanShowInterstitial() const noexcept { return canShowInter; }

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void WhenDestroyed() override;
    /// usedAdsMediator and replaceSymbol; isShowing is run-time state, not authored.
    void Fields(engine::FieldVisitor& visitor) override;
    /// An advert adapter must be reachable: usedAdsMediator, or a HomeScreen on its object or
    /// below it.
    void CheckBuilt(engine::ContentCheck& check) const override;

    // --- authored ---
    /// The advert adapter; when left empty, the HomeScreen on this object (or its children).
    engine::Ref<HomeScreen> usedAdsMediator;
    /// Kept for the content; nothing reads it.
    std::string replaceSymbol = "%$";
    /// Set on a rewarded request, cleared when a reward is granted; nothing reads it.
    bool isShowing = false;

private:
    /// What a completion reports: the request's placement, result and level values.
    struct AdvertRequest {
        std::string placement;
        std::string result;
        int level_number = -1;
        std::string level_name;
        int level_count = -1;
        std::string level_diff;
        bool level_random = false;
        std::string level_type;
    };

    engine::Routine AdsDelayerUpdate();
    [[nodiscard]] HomeScreen& Mediator() const;
    void ReleaseSlot() noexcept;

    static inline InstanceSlot<AdsManager> current{"AdsManager::Current"};

    double lastShownDateTime = 0.0; ///< game seconds at which the interval last restarted
    bool canShowInter = false;      ///< the only gate on interstitials
    float interDelayTimer = 30.0f;  ///< seconds of game time between interstitials
};

} // namespace game
