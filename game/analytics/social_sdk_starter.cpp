// Social SDK start-up and activation.
#include "game/analytics/social_sdk_starter.h"

#include "sdk/services/platform_services.h"

#include <memory>
#include <optional>

namespace game {

void SocialSdkStarter::WhenCreated() {
    GetEngine().KeepAcrossScenes(Object());
    Initialize();
}

void SocialSdkStarter::Initialize() {
    sdk::SocialSdk& social = GetEngine().Module<sdk::PlatformServices>().Social();
    if (social.IsInitialised()) {
        social.ActivateApp();
        return;
    }
    // The callbacks hold the engine, not this behaviour: the SDK keeps them for the whole run,
    // and the engine outlives its modules' callbacks.
    engine::Engine* engine = &GetEngine();
    auto activate = [engine] {
        sdk::SocialSdk& sdk = engine->Module<sdk::PlatformServices>().Social();
        if (sdk.IsInitialised()) sdk.ActivateApp();
    };
    // While covered, time stands still; uncovering brings back the time scale the game had, so
    // a window that froze the game before (the second chance) stays frozen. The scale is kept
    // outside the callback, which the SDK may copy before each call.
    auto scaleBeforeCover = std::make_shared<std::optional<float>>();
    auto visibility = [engine, scaleBeforeCover](bool gameShown) {
        engine::Time& time = engine->GetTime();
        if (!gameShown) {
            if (!*scaleBeforeCover) *scaleBeforeCover = time.TimeScale();
            time.SetTimeScale(0.0f);
        } else if (*scaleBeforeCover) {
            time.SetTimeScale(**scaleBeforeCover);
            scaleBeforeCover->reset();
        }
    };
    social.Initialise(std::move(activate), std::move(visibility));
}

void SocialSdkStarter::AppEvent(std::string_view eventParam) {
    GetEngine().Module<sdk::PlatformServices>().Social().LogAppEvent(eventParam);
}

} // namespace game
