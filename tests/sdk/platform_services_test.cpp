// The platform services module delivers SDK events inside the engine's frame, at real time.
#include "sdk/ads/local_ad_network.h"
#include "sdk/services/platform_services.h"

#include <gtest/gtest.h>

namespace sdk {
namespace {

// Runs a local ad network on engine frames and checks that its callbacks follow real time. One
// frame delivers the initialised event; then, with game time frozen, a rewarded load is stepped
// until its handler records the frame number.
TEST(PlatformServices, AdvertEventsArriveDuringFramesEvenAtTimeScaleZero) {
    engine::EngineConfig config;
    config.log.console = false;
    engine::Engine engine(config);
    auto& services = engine.Module<PlatformServices>();

    AdSettings settings{std::string(86, 'k'), "0123456789abcdef", "fedcba9876543210", {}};
    settings.localNetwork.loadDelaySeconds = 0.5;
    services.SetAds(std::make_unique<LocalAdNetwork>(
        settings, 1, std::make_unique<HeadlessAdPresenter>(), services.EngineLogSink()));
    AdMediation& ads = services.Ads();
    bool initialised = false;
    int loadedAtFrame = 0;
    ads.SetInitialisedHandler([&] { initialised = true; });
    ads.SetFormatHandlers(AdFormat::Rewarded, {.loaded = [&] {
                              loadedAtFrame = static_cast<int>(engine.GetTime().FrameCount());
                          }});
    ads.SetSdkKey(settings.sdkKey);
    ads.Initialise();
    engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(initialised);

    engine.GetTime().SetTimeScale(0.0f); // a frozen game still hears from its SDKs
    ads.Load(AdFormat::Rewarded, settings.rewardedAdUnitId);
    // Zero means not loaded yet. The cap of 40 frames, about 0.67 s, ends the wait if no event
    // comes, and the zero then fails the lower bound.
    for (int i = 0; i < 40 && loadedAtFrame == 0; ++i)
        engine.Frame(1.0f / 60.0f);
    // One frame went to initialising and 0.5 s at 1/60 s takes 30 more, hence 31; two frames of
    // slack follow.
    EXPECT_GE(loadedAtFrame, 31);
    EXPECT_LE(loadedAtFrame, 33);
}

} // namespace
} // namespace sdk
