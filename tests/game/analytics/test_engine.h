#pragma once
// A headless engine with the in-memory store and the scripted SDKs, for the analytics and advert
// tests, and a readable form of reported events that keeps each value's kind visible.

#include "engine/core/engine.h"
#include "engine/storage/storage.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "sdk/analytics/recording_analytics_reporter.h"
#include "sdk/services/platform_services.h"
#include "sdk/social/scripted_social_sdk.h"
#include "tests/support/quiet_engine_config.h"

#include <string>
#include <variant>
#include <vector>

namespace game::testing {

using tapstrike::testing_support::QuietEngineConfig;

inline constexpr float Dt = 1.0f / 60.0f;

struct TestEngine {
    engine::Engine engine{QuietEngineConfig()};
    sdk::PlatformServices& services = engine.Module<sdk::PlatformServices>();

    [[nodiscard]] sdk::ScriptedAdMediation& Ads() {
        return dynamic_cast<sdk::ScriptedAdMediation&>(services.Ads());
    }
    [[nodiscard]] sdk::ScriptedSocialSdk& Social() {
        return dynamic_cast<sdk::ScriptedSocialSdk&>(services.Social());
    }
    [[nodiscard]] sdk::RecordingAnalyticsReporter& Reporter() {
        return dynamic_cast<sdk::RecordingAnalyticsReporter&>(services.Analytics());
    }
    [[nodiscard]] engine::KeyValueStore& Store() {
        return engine.Module<engine::Storage>().Store();
    }
    [[nodiscard]] engine::Log& Log() { return engine.GetLog(); }
    /// Game seconds since start, at the beginning of the last frame.
    [[nodiscard]] double GameTime() const { return engine.GetTime().GameTime(); }
};

/// `name{a=1, b="text", c=true}`: integers bare, texts quoted, booleans as true/false.
inline std::string Text(const sdk::AnalyticsEvent& event) {
    std::string text = event.name + "{";
    for (std::size_t i = 0; i < event.parameters.size(); ++i) {
        const sdk::AnalyticsParameter& p = event.parameters[i];
        if (i > 0) text += ", ";
        text += p.name + "=";
        if (const auto* number = std::get_if<std::int32_t>(&p.value)) {
            text += std::to_string(*number);
        } else if (const auto* words = std::get_if<std::string>(&p.value)) {
            text += "\"" + *words + "\"";
        } else {
            text += std::get<bool>(p.value) ? "true" : "false";
        }
    }
    return text + "}";
}

/// Every reported event, as Text.
inline std::vector<std::string> Texts(const sdk::RecordingAnalyticsReporter& reporter) {
    std::vector<std::string> texts;
    for (const auto& event : reporter.Events())
        texts.push_back(Text(event));
    return texts;
}

} // namespace game::testing
