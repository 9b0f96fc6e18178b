// Frame-time percentiles, the summary's JSON members, and what the state hash sees.
#include "app/state_hash.h"
#include "app/summary.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/storage.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace app {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

// By nearest rank, the fraction times the count, rounded up, picks the sample: of 100 samples,
// 0.995 gives 99.5 and so rank 100, while 0.0 still answers with the first one.
TEST(FrameTimes, PercentilesByNearestRank) {
    FrameTimes none;
    EXPECT_EQ(none.Percentile(0.5), 0.0);
    EXPECT_EQ(none.Max(), 0.0);

    FrameTimes times;
    for (int ms = 100; ms >= 1; --ms)
        times.Add(ms); // order of arrival does not matter
    struct Case {
        double fraction;
        double expected;
    };
    // The histogram gives the sample of that rank to 1%: never below it, at most 1% above.
    for (const Case c : {Case{0.0, 1}, Case{0.01, 1}, Case{0.5, 50}, Case{0.99, 99},
                         Case{0.995, 100}, Case{1.0, 100}}) {
        EXPECT_GE(times.Percentile(c.fraction), c.expected) << c.fraction;
        EXPECT_LE(times.Percentile(c.fraction), c.expected * 1.01) << c.fraction;
    }
    // The maximum is compared for equality, without the 1% allowance the percentiles get, because
    // it is kept apart from the buckets.
    EXPECT_EQ(times.Max(), 100.0);
}

TEST(FrameTimes, AHistogramOfFixedSizeKeepsTheResolutionAndTheExactMaximum) {
    // A million frames: the memory is the histogram's, whatever the count.
    FrameTimes times;
    std::uint64_t state = 1;
    double largest = 0.0;
    std::vector<double> all;
    for (int i = 0; i < 1000000; ++i) {
        // The unsigned multiplication wraps around by definition, and the seed is fixed, so each
        // run of the test feeds the same samples.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves 24 bits, at most 16777215; divided by 1e6 and tripled that is about
        // 50.3 ms. The small offset keeps every sample above zero.
        const double ms = 0.0005 + static_cast<double>(state >> 40) / 1e6 * 3.0; // up to ~50 ms
        times.Add(ms);
        all.push_back(ms);
        largest = std::max(largest, ms);
    }
    EXPECT_EQ(times.Count(), 1000000u);
    EXPECT_EQ(times.Max(), largest) << "the largest sample is kept exactly";
    std::sort(all.begin(), all.end());
    for (const double fraction : {0.5, 0.9, 0.99, 0.999}) {
        // The rank counts from one and the index from zero, hence the subtraction: for 0.5 the
        // rank is 500000 and the index 499999.
        const double exact = all[static_cast<std::size_t>(std::ceil(fraction * 1e6)) - 1];
        EXPECT_GE(times.Percentile(fraction), exact) << fraction;
        // A sample under the smallest bucket is reported as SmallestMs, which can be far more than
        // 1% above it, so the bound never drops below that value.
        EXPECT_LE(times.Percentile(fraction), std::max(exact * 1.01, FrameTimes::SmallestMs))
            << fraction;
    }
    // Samples on bucket edges, under the smallest bucket and beyond the last one.
    FrameTimes edges;
    for (const double ms : {0.0, 0.0002, 0.001, 0.00101, 1.0, 1e6})
        edges.Add(ms);
    // With six samples, 0.5 asks for rank 3, which is 0.001; 0.8 gives 4.8 and so rank 5, which is
    // 1.0; and 1.0 asks for the last, which lies beyond the buckets and comes back exactly.
    EXPECT_EQ(edges.Percentile(0.5), FrameTimes::SmallestMs);
    EXPECT_GE(edges.Percentile(0.8), 1.0);
    EXPECT_LE(edges.Percentile(0.8), 1.01);
    EXPECT_EQ(edges.Percentile(1.0), 1e6);
    EXPECT_EQ(edges.Max(), 1e6);
}

TEST(Summary, JsonHoldsExactlyTheNamedMembers) {
    RunSummary s;
    s.tally.levelsWon = 9;
    s.tally.levelsLost = 1;
    s.tally.kills = 40;
    s.tally.adsInterstitial = 3;
    s.tally.adsRewarded = 2;
    s.money = 1234;
    s.frames = 5000;
    s.frameMsP50 = 0.5;
    s.frameMsP99 = 1.5;
    s.frameMsMax = 4.0;
    s.stateHash = 0xabcdef0123456789ull;
    s.levelSeconds = 123.4567;
    s.hostagesLost = 2;
    const nlohmann::json j = nlohmann::json::parse(SummaryJson(s));
    // The count makes a member added to the JSON fail here until this test names it too.
    EXPECT_EQ(j.size(), 13u);
    EXPECT_EQ(j["levels_won"], 9);
    EXPECT_EQ(j["levels_lost"], 1);
    EXPECT_EQ(j["kills"], 40);
    EXPECT_EQ(j["money"], 1234);
    EXPECT_EQ(j["ads_interstitial"], 3);
    EXPECT_EQ(j["ads_rewarded"], 2);
    EXPECT_EQ(j["frames"], 5000);
    EXPECT_EQ(j["frame_ms_p50"], 0.5);
    EXPECT_EQ(j["frame_ms_p99"], 1.5);
    EXPECT_EQ(j["frame_ms_max"], 4.0);
    // The hash travels as a string of hex digits, since many JSON readers hold numbers as doubles
    // and would lose bits above 2^53.
    EXPECT_EQ(j["state_hash"], "abcdef0123456789");
    // Seconds are rounded to three decimals: 123.4567 becomes 123.457.
    EXPECT_EQ(j["level_seconds"], 123.457);
    EXPECT_EQ(j["hostages_lost"], 2);
}

/// An engine with three objects, made in the order given.
struct SmallWorld {
    explicit SmallWorld(bool reversed) : engine(QuietEngineConfig()) {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            // Name, position and slot all follow k, so both orders build the same three objects
            // and differ only in which was created first; reversed, i = 0 makes C.
            const int k = reversed ? 2 - i : i;
            engine::SceneObject& o = engine.CreateObject(names[k]);
            o.SetPosition({static_cast<float>(k), 1.0f, 2.0f});
            objects[k] = &o;
        }
        engine.Module<engine::Storage>().Store().SetText("GameData", "{\"x\":1}");
        engine.Frame(1.0f / 60.0f);
    }
    engine::Engine engine;
    // Indexed by name, not by creation: slot 1 is B in either order.
    engine::SceneObject* objects[3] = {};
};

TEST(StateHash, SameStateSameHashWhateverTheCreationOrder) {
    SmallWorld forward(false);
    SmallWorld backward(true);
    EXPECT_EQ(StateHash(forward.engine), StateHash(backward.engine));
}

TEST(StateHash, SeesPlacementsTheSaveAndTheFrameCount) {
    SmallWorld reference(false);
    // Each world below is built like this one and then changed in a single respect, so a differing
    // hash can only come from that change.
    const std::uint64_t before = StateHash(reference.engine);

    SmallWorld moved(false);
    // B already stands at (1, 1, 2); only z moves, by a ten-thousandth, and no frame runs
    // afterwards that could change the hash by itself.
    moved.objects[1]->SetPosition({1.0f, 1.0f, 2.0001f});
    EXPECT_NE(StateHash(moved.engine), before);

    SmallWorld saved(false);
    saved.engine.Module<engine::Storage>().Store().SetText("GameData", "{\"x\":2}");
    EXPECT_NE(StateHash(saved.engine), before);

    SmallWorld later(false);
    later.engine.Frame(1.0f / 60.0f);
    EXPECT_NE(StateHash(later.engine), before);

    SmallWorld hidden(false);
    hidden.objects[2]->SetActive(false);
    EXPECT_NE(StateHash(hidden.engine), before);
}

} // namespace
} // namespace app
