// The phone platform's services of one Engine, as an engine module: advert mediation, analytics,
// the social SDK and haptics. It delivers the SDKs' queued events at the start of every frame,
// on the main thread. Tests keep the scripted and recording stand-ins it starts with; the app
// installs the local implementations.
#pragma once

#include "engine/core/engine.h"
#include "sdk/ads/ad_mediation.h"
#include "sdk/analytics/analytics_reporter.h"
#include "sdk/core/sdk_log.h"
#include "sdk/haptics/haptics.h"
#include "sdk/social/social_sdk.h"

#include <memory>

namespace sdk {

class PlatformServices final : public engine::EngineModule {
public:
    explicit PlatformServices(engine::Engine& engine);

    [[nodiscard]] AdMediation& Ads() noexcept { return *ads; }
    [[nodiscard]] AnalyticsReporter& Analytics() noexcept { return *analytics; }
    [[nodiscard]] SocialSdk& Social() noexcept { return *social; }
    [[nodiscard]] Haptics& GetHaptics() noexcept { return haptics; }

    void SetAds(std::unique_ptr<AdMediation> replacement);
    void SetAnalytics(std::unique_ptr<AnalyticsReporter> replacement);
    void SetSocial(std::unique_ptr<SocialSdk> replacement);

    /// A sink that writes the SDKs' lines to this engine's log and error log.
    [[nodiscard]] LogSink EngineLogSink() const;

    /// Phase 1 of the frame: advances the SDKs by real time and delivers their events.
    void SampleInput() override;

private:
    engine::Engine& engine;
    std::unique_ptr<AdMediation> ads;
    std::unique_ptr<AnalyticsReporter> analytics;
    std::unique_ptr<SocialSdk> social;
    Haptics haptics;
};

} // namespace sdk
