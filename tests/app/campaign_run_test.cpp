// The shipped campaign is fair: the built game, played by the expert bot (a person's reaction,
// scatter and pace, no second chance) on a fixed seed, wins each of the forty levels the first
// time it plays it. A level that even a good player cannot count on winning fails it.
#include "app_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

namespace app {
namespace {

using testing::RunTapstrike;
using testing::TemporaryDirectory;

// Under the sanitizers (many times slower) the run plays the first world only: the same code,
// within the suite's time limit.
#ifdef TAPSTRIKE_SANITIZED
constexpr int Levels = 10;
#else
constexpr int Levels = 40;
#endif

TEST(CampaignRun, TheExpertBotWinsEveryLevelOfTheFourWorldsAtTheFirstTry) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory dir;
    const auto data = dir.path / "data";
    const auto summary = dir.path / "summary.json";
    const auto played = RunTapstrike("--headless --autoplay --bot-skill expert --bot-rescue no "
                                     "--seed 1 --levels " +
                                         std::to_string(Levels) + " --data-dir '" + data.string() +
                                         "' --summary-json '" + summary.string() + "'",
                                     dir.path);
    ASSERT_EQ(played.status, 0) << played.errors;
    const nlohmann::json numbers = nlohmann::json::parse(testing::ReadFile(summary));
    EXPECT_EQ(numbers["levels_won"], Levels) << numbers.dump();
    EXPECT_EQ(numbers["levels_lost"], 0) << numbers.dump();

    // Each level once, in order, through all four worlds.
    std::ifstream events(data / "events.jsonl");
    int expected = 1;
    for (std::string line; std::getline(events, line);) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event["event"] != "level_finish") continue;
        EXPECT_EQ(event["params"]["level_count"], expected) << line;
        EXPECT_EQ(event["params"]["result"], "win") << line;
        ++expected;
    }
    EXPECT_EQ(expected, Levels + 1);
}

} // namespace
} // namespace app
