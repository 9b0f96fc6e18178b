// The local social SDK answers on the next pump; haptics pulse only while enabled.
#include "sdk/haptics/haptics.h"
#include "sdk/social/local_social_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sdk {
namespace {

// Checks two small SDK pieces without an engine. The social SDK must refuse an activation before
// it is initialised, finish initialising only when pumped, and then record activations and events.
// The haptics test counts pulses across a switch off and on again.
TEST(LocalSocialSdk, InitialisationCompletesOnTheNextPump) {
    std::vector<std::string> errors;
    LocalSocialSdk social([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    social.ActivateApp(); // too early: dropped with an error
    EXPECT_EQ(social.ActivationCount(), 0);
    EXPECT_EQ(errors.size(), 1u);

    bool completedInitialised = false;
    // The handler samples the flag from inside the callback, so the later check also proves that
    // the SDK is already marked initialised when it calls back.
    social.Initialise([&] { completedInitialised = social.IsInitialised(); }, [](bool) {});
    EXPECT_FALSE(social.IsInitialised()) << "answers come from the pump, not from the call";
    social.Pump(1.0 / 60.0);
    EXPECT_TRUE(completedInitialised);
    social.ActivateApp();
    social.LogAppEvent("tutorial_done");
    EXPECT_EQ(social.ActivationCount(), 1);
    EXPECT_THAT(social.AppEvents(), ::testing::ElementsAre("tutorial_done"));
}

TEST(Haptics, PulsesOnlyWhileEnabled) {
    Haptics haptics;
    int shakes = 0;
    haptics.SetPulseListener([&] { ++shakes; });
    EXPECT_TRUE(haptics.IsEnabled());
    haptics.PulseMediumImpact();
    haptics.SetEnabled(false);
    haptics.PulseMediumImpact();
    haptics.PulseMediumImpact();
    haptics.SetEnabled(true);
    haptics.PulseMediumImpact();
    // Four pulses were asked for; the two made while disabled are dropped, not queued for later,
    // so the counter and the listener both stop at 2.
    EXPECT_EQ(haptics.PulseCount(), 2);
    EXPECT_EQ(shakes, 2);
}

} // namespace
} // namespace sdk
