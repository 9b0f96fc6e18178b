// Level and advert reports: parameter names, kinds, order and presence, and the start counter.
#include "game/analytics/gameplay_analytics.h"
#include "tests/game/analytics/test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using Reachability = engine::InternetReachability;

// Places the behaviour in the scene instead of letting Instance make it. Creation already claims
// the shared slot, so a test needs no frame before it uses the reference.
GameplayAnalytics& AddAnalytics(TestEngine& game) {
    return game.engine.CreateObject("Analytics").AddBehaviour<GameplayAnalytics>();
}

TEST(GameplayAnalyticsLevels, LevelValuesFollowThePlaceInTheWorld) {
    struct Case {
        int currentLevelInWorld;
        int number;
        int loop;
        const char* name;
    };
    // The rows fit one rule: add 1 to the index, then the number is the remainder by ten and the
    // loop is the tens plus one. Index 9 gives 10, so number 0 in loop 2; index 19 gives 20, so
    // number 0 in loop 3. The name is built from the wrapped number, which is why level_1 returns
    // at index 10.
    const Case cases[] = {
        {0, 1, 1, "level_1"},                        // the first level of a world
        {8, 9, 1, "level_9"},  {9, 0, 2, "level_0"}, // the tenth
        {10, 1, 2, "level_1"}, {19, 0, 3, "level_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentLevelInWorld);
        const LevelReportValues values = LevelReportValuesFor(c.currentLevelInWorld);
        EXPECT_EQ(values.levelNumber, c.number);
        EXPECT_EQ(values.levelLoop, c.loop);
        EXPECT_EQ(values.levelName, c.name);
    }
}

TEST(GameplayAnalyticsLevels, StartAndFinishReportTheirParametersInOrder) {
    struct Case {
        const char* story;
        int currentLevelInWorld;
        double playedSeconds; // game time between start and finish, time scale 1
        double frozenSeconds; // real time at time scale 0 in the middle, not counted
        int kills;
        const char* result;
        // Handed to the finish event as it stands. The 75 for 3 of 4 enemies is worked out in the
        // table, not by the analytics, and the kill count itself appears in neither expected text.
        int progress;
        const char* start;
        const char* finish;
    };
    // The reported time drops the fraction and does not round: 65.9 becomes 65, 12.5 becomes 12
    // and 0.5 becomes 0.
    const Case cases[] = {
        {"first level won after 65.9 s", 0, 65.9, 10.0, 4, "win", 100,
         R"(level_start{level_count=1, level_number=1, level_name="level_1", level_loop=1})",
         R"(level_finish{level_count=1, result="win", time=65, progress=100, level_number=1, level_name="level_1", level_loop=1})"},
        {"tenth level lost after 3 of 4 enemies", 9, 12.5, 0.0, 3, "lose", 75,
         R"(level_start{level_count=1, level_number=0, level_name="level_0", level_loop=2})",
         R"(level_finish{level_count=1, result="lose", time=12, progress=75, level_number=0, level_name="level_0", level_loop=2})"},
        {"lost at once", 3, 0.5, 0.0, 0, "lose", 0,
         R"(level_start{level_count=1, level_number=4, level_name="level_4", level_loop=1})",
         R"(level_finish{level_count=1, result="lose", time=0, progress=0, level_number=4, level_name="level_4", level_loop=1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        // A new engine for each row starts with an empty store, so every row expects
        // level_count=1.
        TestEngine game;
        GameplayAnalytics& analytics = AddAnalytics(game);
        // With this second a finish that reported plain game time would show: the first row would
        // give 66.9, so 66 instead of 65.
        game.engine.RunFor(1.0); // the level does not start at time 0

        const LevelReportValues level = LevelReportValuesFor(c.currentLevelInWorld);
        // Any value but 0 will do here; without it the check after the start could not tell a
        // reset from a counter that was never touched.
        analytics.enemiesKilledOnLevel = 7; // left over from an earlier level
        analytics.SendLevelStartEvent(level.levelNumber, level.levelLoop, level.levelName);
        EXPECT_EQ(analytics.enemiesKilledOnLevel, 0);
        // The fallback of -1 keeps a missing key apart from a stored count.
        EXPECT_EQ(game.Store().GetInteger(GameplayAnalytics::gamesPlayedSaveName, -1), 1);

        // The played time is split in halves around the freeze, so the frozen stretch falls inside
        // the level. If it counted, the first row would report 75 rather than 65.
        game.engine.RunFor(c.playedSeconds / 2);
        game.engine.GetTime().SetTimeScale(0.0f);
        game.engine.RunFor(c.frozenSeconds);
        game.engine.GetTime().SetTimeScale(1.0f);
        game.engine.RunFor(c.playedSeconds / 2);
        // The kills must come after the start event, which sets the counter back to 0.
        for (int i = 0; i < c.kills; ++i)
            ++analytics.enemiesKilledOnLevel;
        analytics.SendLevelFinishEvent(c.result, c.progress);

        // Comparing the whole list also catches an extra event or a swapped order, not just wrong
        // parameters.
        EXPECT_EQ(Texts(game.Reporter()), (std::vector<std::string>{c.start, c.finish}));
        // Finishing leaves the counter alone, so it can still be read afterwards; only the next
        // start clears it.
        EXPECT_EQ(analytics.enemiesKilledOnLevel, c.kills);
    }
}

TEST(GameplayAnalyticsLevels, StartCounterSurvivesAProgressResetButNotAFullClear) {
    TestEngine game;
    GameplayAnalytics& analytics = AddAnalytics(game);
    // Plays one level and returns its level_count. Clearing the reporter first makes index 0 the
    // start and index 1 the finish of this very pair. The checked accesses throw if an event or
    // parameter is missing, and std::get throws if the count is not a 32-bit integer.
    auto startAndFinish = [&] {
        game.Reporter().Clear();
        analytics.SendLevelStartEvent(1, 1, "level_1");
        analytics.SendLevelFinishEvent("win", 100);
        const auto& events = game.Reporter().Events();
        EXPECT_EQ(events.at(0).parameters.at(0), events.at(1).parameters.at(0))
            << "a finish reports the level_count of its start";
        return std::get<std::int32_t>(events.at(0).parameters.at(0).value);
    };

    EXPECT_EQ(startAndFinish(), 1);
    EXPECT_EQ(startAndFinish(), 2);
    // The counter has its own key in the store, so overwriting the progress text leaves it at 2
    // and the next start makes it 3.
    game.Store().SetText("GameData", "{}"); // the saved progress starts over
    EXPECT_EQ(startAndFinish(), 3);
    // The analytics object lives on through the clear. A count kept only in memory would go on to
    // 4; getting 1 shows that each start reads the store again.
    game.Store().DeleteAll(); // the developer panel's full clear
    EXPECT_EQ(startAndFinish(), 1);
    EXPECT_EQ(game.Store().GetInteger(GameplayAnalytics::gamesPlayedSaveName, -1), 1);
}

// A finish neither ends the level nor moves its start time. The second one therefore reports 2 + 3
// = 5 seconds since the start, with the same level values and the same level_count of 1.
TEST(GameplayAnalyticsLevels, SecondFinishRepeatsTheLevelWithALongerTime) {
    TestEngine game;
    GameplayAnalytics& analytics = AddAnalytics(game);
    analytics.SendLevelStartEvent(5, 1, "level_5");
    game.engine.RunFor(2.0);
    analytics.SendLevelFinishEvent("lose", 50);
    game.engine.RunFor(3.0);
    analytics.SendLevelFinishEvent("win", 100);
    const auto texts = Texts(game.Reporter());
    // Stops the test here if an event is missing, since the next check indexes the third text
    // directly.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(
        texts[2],
        R"(level_finish{level_count=1, result="win", time=5, progress=100, level_number=5, level_name="level_5", level_loop=1})");
}

TEST(GameplayAnalyticsAdverts, LevelValuesArePresentOnlyWhenGiven) {
    enum class Kind { Interstitial, Rewarded };
    struct Case {
        const char* story;
        Kind kind;
        Reachability reachability;
        int levelNumber;
        const char* levelName;
        int levelCount;
        const char* levelDiff;
        bool levelRandom;
        const char* levelType;
        const char* expected;
    };
    // A number of -1 or an empty text leaves its parameter out, while 0 is a real value and is
    // sent. The random flag is in every row, as the text "True" or "False", whereas connection is
    // a true boolean and so stands without quotes.
    const Case cases[] = {
        {"what the game sends", Kind::Interstitial, Reachability::ViaLocalNetwork, -1, "", -1, "",
         false, "",
         R"(video_ads_available{ad_type="interstitial", placement="p", result="r", connection=true, level_random="False"})"},
        {"level_number 3 present, level_count -1 absent", Kind::Rewarded,
         Reachability::ViaLocalNetwork, 3, "", -1, "", false, "",
         R"(video_ads_available{ad_type="rewarded", placement="p", result="r", connection=true, level_number=3, level_random="False"})"},
        {"every value given, zeros included", Kind::Rewarded, Reachability::ViaLocalNetwork, 0,
         "level_0", 0, "hard", true, "boss",
         R"(video_ads_available{ad_type="rewarded", placement="p", result="r", connection=true, level_number=0, level_name="level_0", level_count=0, level_diff="hard", level_random="True", level_type="boss"})"},
        {"offline", Kind::Interstitial, Reachability::NotReachable, -1, "", -1, "", false, "",
         R"(video_ads_available{ad_type="interstitial", placement="p", result="r", connection=false, level_random="False"})"},
        {"carrier network counts as connected", Kind::Rewarded, Reachability::ViaCarrierNetwork, -1,
         "", -1, "", true, "",
         R"(video_ads_available{ad_type="rewarded", placement="p", result="r", connection=true, level_random="True"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        TestEngine game;
        GameplayAnalytics& analytics = AddAnalytics(game);
        game.engine.GetApplication().SetReachability(c.reachability);
        // Both calls take the same arguments; the ad_type in the expected text comes from which
        // method is called.
        if (c.kind == Kind::Interstitial) {
            analytics.InterShowing("video_ads_available", "p", "r", c.levelNumber, c.levelName,
                                   c.levelCount, c.levelDiff, c.levelRandom, c.levelType);
        } else {
            analytics.AdsShowing("video_ads_available", "p", "r", c.levelNumber, c.levelName,
                                 c.levelCount, c.levelDiff, c.levelRandom, c.levelType);
        }
        EXPECT_EQ(Texts(game.Reporter()), std::vector<std::string>{c.expected});
        // Only NotReachable counts as offline; the local and the carrier network are treated
        // alike.
        EXPECT_EQ(analytics.IsNetworkConnected(), c.reachability != Reachability::NotReachable);
    }
}

TEST(GameplayAnalyticsInstance, MadeOnFirstUseAndClearedWhenItGoes) {
    {
        // The inner block ends this engine before the slot is looked at again below.
        TestEngine game;
        // Existing only looks and makes nothing, so the slot is still empty before the first
        // Instance call.
        EXPECT_EQ(GameplayAnalytics::Existing(), nullptr);
        GameplayAnalytics& made = GameplayAnalytics::Instance(game.engine);
        EXPECT_EQ(&GameplayAnalytics::Instance(game.engine), &made) << "one instance";
        EXPECT_TRUE(made.Object().GetScene().IsPersistent()) << "it survives scene changes";

        game.engine.RunFor(2.0);
        // Without a start the level values keep their defaults, and the 2 seconds run are counted
        // from time 0.
        made.SendLevelFinishEvent("lose", 0); // no start yet: empty level values, start time 0
        EXPECT_EQ(
            Texts(game.Reporter()),
            std::vector<std::string>{
                R"(level_finish{level_count=0, result="lose", time=2, progress=0, level_number=0, level_name="", level_loop=0})"});

        made.Object().Destroy();
        // The slot is checked after a frame has run, once the destroyed object has gone.
        game.engine.Frame(Dt);
        EXPECT_EQ(GameplayAnalytics::Existing(), nullptr);
        EXPECT_NE(&GameplayAnalytics::Instance(game.engine), nullptr) << "a new one is made";
    }
    EXPECT_EQ(GameplayAnalytics::Existing(), nullptr) << "the engine's end clears the slot";

    // A second engine in the same process can fill the slot again, this time with an object placed
    // by hand, and Instance must return that one rather than make another.
    TestEngine game;
    GameplayAnalytics& authored = AddAnalytics(game);
    EXPECT_EQ(&GameplayAnalytics::Instance(game.engine), &authored)
        << "an instance placed in the scene takes the slot when created";
}

} // namespace
} // namespace game::testing
