// The local advert network, headless: the event sequences a game sees for fills, failed loads,
// failed displays and rewarded adverts closed early, all on the pumped clock.
#include "sdk/ads/local_ad_network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace sdk {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Both the key in the network's settings and the one Initialise() hands over; initialisation
// succeeds because the two match.
const std::string Key =
    "Ab3_-defghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_abcdefghijklmnopqrst";
constexpr const char* InterstitialUnit = "0123456789abcdef";
constexpr const char* RewardedUnit = "fedcba9876543210";
// Seconds per pumped frame at 60 frames a second. Time moves only through Pump(), so the tests
// don't wait on a real clock.
constexpr double Frame = 1.0 / 60.0;

// Filled by position, and the first three members are all texts: swapping the two units would
// still compile but would make every request use the wrong unit.
AdSettings Settings(const LocalAdNetworkSettings& behaviour) {
    return {Key, InterstitialUnit, RewardedUnit, behaviour};
}

const char* UnitOf(AdFormat format) {
    return format == AdFormat::Interstitial ? InterstitialUnit : RewardedUnit;
}

/// A network with handlers that write each event as "<format> <event>[ <code>]" into `events`.
class LocalAdNetworkTest : public ::testing::Test {
protected:
    // Call this before anything else in a test, as `network` is null until then. Calling it again
    // replaces the network and starts with empty records. The seed matters only when a probability
    // lies strictly between 0 and 1.
    void Build(const LocalAdNetworkSettings& behaviour, std::uint64_t seed = 7) {
        events.clear();
        errors.clear();
        auto presenter = std::make_unique<HeadlessAdPresenter>();
        // Taken before the move below, which leaves `presenter` empty. The pointer is good until
        // the next Build() or the end of the fixture.
        headless = presenter.get();
        network = std::make_unique<LocalAdNetwork>(Settings(behaviour), seed, std::move(presenter),
                                                   [this](LogLevel level, std::string_view line) {
                                                       // Only Error lines are kept, so tests can count them
                                                       // without minding other log levels.
                                                       if (level == LogLevel::Error)
                                                           errors.emplace_back(line);
                                                   });
        network->SetInitialisedHandler([this] { events.emplace_back("initialised"); });
        for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded}) {
            const std::string name(AdFormatName(format));
            // `name` is captured by value because the handlers outlive this loop's body. `what`
            // may stay a pointer since the callers pass string literals.
            auto plain = [this, name](const char* what) {
                return [this, name, what] { events.push_back(name + " " + what); };
            };
            auto coded = [this, name](const char* what) {
                return [this, name, what](int code) {
                    events.push_back(name + " " + what + " " + std::to_string(code));
                };
            };
            // The handlers go in by position, so their order must match the struct's members; the
            // plain ones share one signature and a swap among them would compile.
            network->SetFormatHandlers(format,
                                       {plain("loaded"), coded("load failed"), plain("displayed"),
                                        coded("failed to display"), plain("clicked"),
                                        plain("hidden"), plain("reward received")});
        }
    }

    // The key must be set before Initialise(), and the event arrives with the pump, not inside the
    // call. A failed ASSERT here leaves only this helper, not the test that called it.
    void Initialise() {
        network->SetSdkKey(Key);
        network->Initialise();
        network->Pump(Frame);
        ASSERT_THAT(events, ElementsAre("initialised"));
        events.clear();
    }

    /// Pumps frames for `seconds` of real time.
    void Run(double seconds) {
        // The small margin stops rounding in the running sum from adding a frame. Run(2 * Frame)
        // pumps at t = 0 and t = Frame, then stops, even if the sum falls a hair short of 2 *
        // Frame.
        for (double t = 0.0; t < seconds - 1e-9; t += Frame)
            network->Pump(Frame);
    }

    std::unique_ptr<LocalAdNetwork> network;
    HeadlessAdPresenter* headless = nullptr; // owned by the network
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

TEST_F(LocalAdNetworkTest, EventSequences) {
    struct Case {
        const char* name;
        LocalAdNetworkSettings behaviour;
        AdFormat format;
        std::vector<std::string> afterLoad;
        std::vector<std::string> afterShow;
    };
    // The other behaviours are copies of this one with a single member changed, so they share its
    // delay and duration. Set common values before the copies are made.
    LocalAdNetworkSettings fill;
    fill.loadDelaySeconds = 0.5;
    fill.advertDurationSeconds = 2.0;
    LocalAdNetworkSettings noFill = fill;
    noFill.fillProbability = 0.0;
    LocalAdNetworkSettings displayFails = fill;
    displayFails.displayFailureProbability = 1.0;
    LocalAdNetworkSettings closesEarly = fill;
    closesEarly.rewardedViewerClosesEarly = true;

    // 204 is the answer to a load without a fill, -3 to showing a format that has nothing loaded,
    // and -4 to a loaded advert whose display fails. The early-close flag takes away the reward of
    // a rewarded advert and leaves an interstitial as it was.
    const Case cases[] = {
        {"interstitial fill",
         fill,
         AdFormat::Interstitial,
         {"interstitial loaded"},
         {"interstitial displayed", "interstitial hidden"}},
        {"rewarded fill",
         fill,
         AdFormat::Rewarded,
         {"rewarded loaded"},
         {"rewarded displayed", "rewarded reward received", "rewarded hidden"}},
        {"interstitial no fill",
         noFill,
         AdFormat::Interstitial,
         {"interstitial load failed 204"},
         {"interstitial failed to display -3"}},
        {"rewarded no fill",
         noFill,
         AdFormat::Rewarded,
         {"rewarded load failed 204"},
         {"rewarded failed to display -3"}},
        {"interstitial display failure",
         displayFails,
         AdFormat::Interstitial,
         {"interstitial loaded"},
         {"interstitial failed to display -4"}},
        {"rewarded display failure",
         displayFails,
         AdFormat::Rewarded,
         {"rewarded loaded"},
         {"rewarded failed to display -4"}},
        {"rewarded closed early gives no reward",
         closesEarly,
         AdFormat::Rewarded,
         {"rewarded loaded"},
         {"rewarded displayed", "rewarded hidden"}},
        {"interstitial ignores early close",
         closesEarly,
         AdFormat::Interstitial,
         {"interstitial loaded"},
         {"interstitial displayed", "interstitial hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.behaviour);
        Initialise();
        // True for any probability above zero, so a case must use either no fill or a certain
        // fill; 0.5 would make the expectation depend on the seed.
        const bool fills = c.behaviour.fillProbability > 0.0;

        network->Load(c.format, UnitOf(c.format));
        // With a delay of 0.5 s, or 30 frames, this pumps 28 and no answer may have come. The next
        // run brings the total to 31, by which time it must have.
        Run(c.behaviour.loadDelaySeconds - 2 * Frame);
        EXPECT_THAT(events, IsEmpty()) << "the load answered before its delay";
        Run(3 * Frame);
        EXPECT_THAT(events, ElementsAreArray(c.afterLoad));
        EXPECT_EQ(network->IsReady(c.format, UnitOf(c.format)), fills);
        events.clear();

        // Shown even when the load failed, because that refusal is part of the expected sequence.
        network->Show(c.format, UnitOf(c.format));
        EXPECT_FALSE(network->IsReady(c.format, UnitOf(c.format))) << "a shown advert is used up";
        // Two frames beyond the duration leave room for the closing events to be delivered.
        Run(c.behaviour.advertDurationSeconds + 2 * Frame);
        EXPECT_THAT(events, ElementsAreArray(c.afterShow));
        EXPECT_EQ(headless->IsPresenting(), false);
    }
}

TEST_F(LocalAdNetworkTest, AdvertPlaysForItsDuration) {
    LocalAdNetworkSettings behaviour;
    behaviour.loadDelaySeconds = 0.0;
    behaviour.advertDurationSeconds = 3.0;
    Build(behaviour);
    Initialise();
    network->Load(AdFormat::Rewarded, RewardedUnit);
    // Even with no delay, the load is answered by a pump and not inside Load().
    network->Pump(Frame);
    events.clear();
    network->Show(AdFormat::Rewarded, RewardedUnit);
    // 174 frames reach 2.9 s, just short of the 3 s duration; the 12 frames of the later run end
    // at 3.1 s. The reward and the hidden event must both fall between those points, reward first.
    Run(2.9);
    EXPECT_THAT(events, ElementsAre("rewarded displayed"));
    EXPECT_FALSE(network->IsReady(AdFormat::Interstitial, InterstitialUnit)); // one at a time
    Run(0.2);
    EXPECT_THAT(events,
                ElementsAre("rewarded displayed", "rewarded reward received", "rewarded hidden"));
}

TEST_F(LocalAdNetworkTest, RefusedRequests) {
    Build({});
    // Before initialisation, loads fail.
    network->Load(AdFormat::Interstitial, InterstitialUnit);
    network->Pump(Frame);
    EXPECT_THAT(events, ElementsAre("interstitial load failed -1"));
    events.clear();

    // A wrong key: no initialised event, and the error line shows neither key in the clear.
    const std::string wrongKey = std::string(86, 'z');
    network->SetSdkKey(wrongKey);
    network->Initialise();
    Run(1.0);
    EXPECT_THAT(events, IsEmpty());
    EXPECT_FALSE(network->IsInitialised());
    // The earlier load that failed with -1 is covered by this count too, so it must not have
    // logged an error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors.front(), HasSubstr("initialisation refused"));
    EXPECT_THAT(errors.front(), Not(HasSubstr(wrongKey.substr(0, 10))));
    EXPECT_THAT(errors.front(), Not(HasSubstr(Key.substr(0, 10))));
    errors.clear();

    // The right key, then a unit that is not the format's own.
    Initialise();
    network->Load(AdFormat::Interstitial, RewardedUnit);
    // Each request names the other format's unit. Both are answered with -2 in the order they were
    // made, yet together they add just one Error line.
    network->Show(AdFormat::Rewarded, InterstitialUnit);
    network->Pump(Frame);
    EXPECT_THAT(events,
                ElementsAre("interstitial load failed -2", "rewarded failed to display -2"));
    EXPECT_EQ(errors.size(), 1u);
}

TEST(LocalAdNetworkDeathTest, BrokenPreconditionsStopWithTheFix) {
    // EXPECT_DEATH runs its statement in a child process, so the objects below stay usable after
    // each check. The expected text is a pattern that needs to match only part of the error
    // output.
    EXPECT_DEATH(LocalAdNetwork(Settings({}), 1, nullptr, {}),
                 "LocalAdNetwork: no presenter; pass a HeadlessAdPresenter");
    LocalAdNetwork network(Settings({}), 1, std::make_unique<HeadlessAdPresenter>(), {});
    EXPECT_DEATH(network.Pump(-Frame), "elapsed seconds must be finite and not negative");
    HeadlessAdPresenter presenter;
    presenter.Begin({});
    EXPECT_DEATH(presenter.Begin({}), "Begin while an advert is presented; wait for the finished");
}

TEST_F(LocalAdNetworkTest, HandlersThatLoadAgainAreAnsweredOnLaterFrames) {
    LocalAdNetworkSettings behaviour;
    behaviour.loadDelaySeconds = 0.0;
    behaviour.fillProbability = 0.0;
    Build(behaviour);
    Initialise();
    int failures = 0;
    // Replaces the recording handlers from Build() for this format, so these failures don't reach
    // `events`. The lambda refers to a local, so the network must not be pumped after this test's
    // body ends.
    network->SetFormatHandlers(AdFormat::Interstitial, {.loadFailed = [&](int) {
                                   ++failures;
                                   network->Load(AdFormat::Interstitial, InterstitialUnit);
                               }});
    network->Load(AdFormat::Interstitial, InterstitialUnit);
    // Frame 1 answers the first load and its handler asks again, frame 2 answers that one, and so
    // on. Five frames give five failures, with a sixth load still waiting.
    for (int frame = 0; frame < 5; ++frame)
        network->Pump(Frame);
    EXPECT_EQ(failures, 5); // one per frame, never a loop inside one frame
}

TEST_F(LocalAdNetworkTest, SameSeedSameFills) {
    LocalAdNetworkSettings behaviour;
    behaviour.loadDelaySeconds = 0.0;
    behaviour.fillProbability = 0.5;
    auto outcomes = [&](std::uint64_t seed) {
        // A fresh network restarts the random sequence from the seed, and it also drops the old
        // handlers, which refer to the previous call's `fills`.
        Build(behaviour, seed);
        Initialise();
        std::string fills;
        network->SetFormatHandlers(AdFormat::Rewarded, {.loaded = [&] { fills += 'F'; },
                                                        .loadFailed = [&](int) { fills += '-'; }});
        for (int i = 0; i < 40; ++i) {
            network->Load(AdFormat::Rewarded, RewardedUnit);
            network->Pump(Frame);
            // A filled advert is shown to its end, so that it is used up and no longer presented
            // when the next load is made.
            if (network->IsReady(AdFormat::Rewarded, RewardedUnit)) {
                network->Show(AdFormat::Rewarded, RewardedUnit);
                Run(LocalAdNetworkSettings{}.advertDurationSeconds + Frame);
            }
        }
        return fills;
    };
    const std::string first = outcomes(11);
    EXPECT_EQ(outcomes(11), first);
    // Without both outcomes in the record, two equal strings would prove little, as a network that
    // always fills would pass as well.
    EXPECT_THAT(first, HasSubstr("F"));
    EXPECT_THAT(first, HasSubstr("-"));
}

} // namespace
} // namespace sdk
