// Wiring of the SDK stand-ins into the engine's frame.
#include "sdk/services/platform_services.h"

#include "sdk/ads/scripted_ad_mediation.h"
#include "sdk/analytics/recording_analytics_reporter.h"
#include "sdk/social/scripted_social_sdk.h"

namespace sdk {

// Owns one implementation of each service, starting with in-memory ones that Set calls can
// replace. Each frame, SampleInput passes the elapsed time to adverts first and then to social;
// analytics has no frame step.
PlatformServices::PlatformServices(engine::Engine& engine)
    : engine(engine), ads(std::make_unique<ScriptedAdMediation>()),
      analytics(std::make_unique<RecordingAnalyticsReporter>()),
      social(std::make_unique<ScriptedSocialSdk>()) {}

void PlatformServices::SetAds(std::unique_ptr<AdMediation> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "PlatformServices::SetAds needs an implementation");
    // Destroys the previous implementation, so references obtained earlier from Ads() must not be
    // used afterwards, and handlers set on it must be set again.
    ads = std::move(replacement);
}

void PlatformServices::SetAnalytics(std::unique_ptr<AnalyticsReporter> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "PlatformServices::SetAnalytics needs an implementation");
    analytics = std::move(replacement);
}

void PlatformServices::SetSocial(std::unique_ptr<SocialSdk> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "PlatformServices::SetSocial needs an implementation");
    social = std::move(replacement);
}

LogSink PlatformServices::EngineLogSink() const {
    // Captures the log's address rather than this object, so the sink must not be called after the
    // engine's log is gone.
    engine::Log* log = &engine.GetLog();
    return [log](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) {
            log->Error(line);
        } else {
            log->Info(line);
        }
    };
}

void PlatformServices::SampleInput() {
    const double realSeconds = engine.GetTime().UnscaledDeltaTime();
    ads->Pump(realSeconds);
    social->Pump(realSeconds);
}

} // namespace sdk
