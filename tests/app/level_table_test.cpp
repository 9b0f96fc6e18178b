// The campaign's level table as the built game reads it (`tapstrike levels`), a run started at a
// level of it (--start-level) and the balance report over it (scripts/balance). The fixture is
// the shipped content with a world table of two worlds of one level each: a game the bot can
// play needs the shipped base scene's screens, and a table of two keeps the report quick.
#include "app_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>

namespace app {
namespace {

using Json = nlohmann::ordered_json;
using testing::RunTapstrike;
using testing::TemporaryDirectory;

/// The first behaviour of `type` among `objects` and their children, depth first, or null.
Json* FindBehaviour(Json& objects, const std::string& type) {
    for (Json& object : objects) {
        if (object.contains("behaviours")) {
            for (Json& behaviour : object["behaviours"])
                if (behaviour.value("type", "") == type) return &behaviour;
        }
        if (object.contains("children")) {
            if (Json* found = FindBehaviour(object["children"], type)) return found;
        }
    }
    return nullptr;
}

/// A copy of the shipped content whose world table is two worlds of one level each: world 1
/// plays the first pattern of the first level scene for 550, world 2 its second for 600.
struct TwoLevelContent {
    TwoLevelContent() {
        std::filesystem::copy(TAPSTRIKE_CONTENT_DIR, root,
                              std::filesystem::copy_options::recursive);
        const std::filesystem::path base = root / "scenes" / "base.scene.json";
        Json scene = Json::parse(testing::ReadFile(base));
        Json* core = FindBehaviour(scene["objects"], "GameCore");
        if (!core) {
            ADD_FAILURE() << "no GameCore in " << base;
            return;
        }
        (*core)["fields"]["worlds"] = Json::parse(
            R"([{"levels": [{"sceneID": 1, "levelPatternID": 0, "moneyDrop": 550}]},
                {"levels": [{"sceneID": 1, "levelPatternID": 1, "moneyDrop": 600}]}])");
        std::ofstream(base) << scene.dump(1);
    }
    [[nodiscard]] std::string Option() const { return "--content-dir '" + root.string() + "'"; }

    TemporaryDirectory scratch;
    std::filesystem::path root = scratch.path / "content";
};

TEST(LevelTable, TheLevelsCommandPrintsTheTableTheContentHolds) {
    const TwoLevelContent content;
    TemporaryDirectory scratch;
    const testing::ProcessResult listed =
        RunTapstrike("levels '" + content.root.string() + "'", scratch.path);
    ASSERT_EQ(listed.status, 0) << listed.errors;
    EXPECT_EQ(Json::parse(listed.output),
              Json::parse(R"({"worlds":[{"world":1,"levels":1},{"world":2,"levels":1}],
                              "levels":2})"));

    // A folder that is not content says why and exits 2.
    const std::filesystem::path empty = scratch.path / "empty";
    std::filesystem::create_directory(empty);
    const testing::ProcessResult refused =
        RunTapstrike("levels '" + empty.string() + "'", scratch.path);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.output.empty());
    EXPECT_NE(refused.errors.find("does not open"), std::string::npos) << refused.errors;
}

TEST(StartLevel, APlaceOutsideTheContentOrMisspeltIsRefusedWithExitTwoAndNoSave) {
    const TwoLevelContent content;
    struct Case {
        const char* place;
        const char* says;
    };
    const Case cases[] = {
        {"3:1", "--start-level 3:1: the campaign has 2 worlds"},
        {"2:2", "--start-level 2:2: world 2 has 1 level"},
        {"0:1", "expected WORLD:LEVEL, each a whole number from 1"},
        {"1:0", "expected WORLD:LEVEL"},
        {"1", "expected WORLD:LEVEL"},
        {"1:", "expected WORLD:LEVEL"},
        {"-1:1", "expected WORLD:LEVEL"},
        {"1:1:1", "expected WORLD:LEVEL"},
        {"x:1", "expected WORLD:LEVEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        TemporaryDirectory data;
        const testing::ProcessResult run =
            RunTapstrike("--headless --autoplay --levels 1 " + content.Option() + " --data-dir '" +
                             data.path.string() + "' --start-level " + c.place,
                         data.path);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        const testing::ProcessResult save =
            RunTapstrike("--print-save --data-dir '" + data.path.string() + "'", data.path);
        EXPECT_EQ(save.status, 1) << "a refused start leaves no save: " << save.output;
    }
}

TEST(StartLevel, ARunFromALevelPlaysThatLevelRecordsItsStartAndNeverOverwritesASave) {
    const TwoLevelContent content;
    TemporaryDirectory data;
    const std::string dir = " --data-dir '" + data.path.string() + "'";
    const std::filesystem::path record = data.path / "run.jsonl";
    const std::filesystem::path summary = data.path / "summary.json";
    const testing::ProcessResult run = RunTapstrike(
        "--headless --autoplay --levels 1 --start-level 2:1 " + content.Option() + dir +
            " --record '" + record.string() + "' --summary-json '" + summary.string() + "'",
        data.path);
    ASSERT_EQ(run.status, 0) << run.errors;
    // World 2's level pays 600, world 1's 550.
    EXPECT_NE(run.output.find("levels: 1 won, 0 lost"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("money: 600"), std::string::npos) << run.output;
    // The level's length runs from the start control, pressed once the main menu has been up a
    // while, to the win: shorter than the run by that wait.
    const Json figures = Json::parse(testing::ReadFile(summary));
    const double runSeconds = figures["frames"].get<double>() / 60.0;
    EXPECT_GT(figures["level_seconds"].get<double>(), 1.0);
    EXPECT_LT(figures["level_seconds"].get<double>(), runSeconds - 0.4);
    EXPECT_EQ(figures["hostages_lost"], 0);
    const testing::ProcessResult save = RunTapstrike("--print-save" + dir, data.path);
    ASSERT_EQ(save.status, 0) << save.errors;
    const Json player = Json::parse(save.output)["playerInfo"];
    EXPECT_EQ(player["levelProgress"], 2) << "one level before it, and the one won";
    EXPECT_EQ(player["currentWorldFromPool"], 0) << "the last world won: the worlds again";

    // The record holds the fresh save it started from, so its replay is the same run.
    const testing::ProcessResult replay =
        RunTapstrike("--replay '" + record.string() + "' " + content.Option(), data.path);
    EXPECT_EQ(replay.status, 0) << replay.errors;
    EXPECT_NE(replay.output.find("replay: the final state matches"), std::string::npos)
        << replay.output;

    // The data directory now holds a save: a fresh start there is refused, the save kept.
    const testing::ProcessResult again = RunTapstrike(
        "--headless --autoplay --levels 1 --start-level 1:1 " + content.Option() + dir, data.path);
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.errors.find("already holds a saved game"), std::string::npos) << again.errors;
    EXPECT_EQ(RunTapstrike("--print-save" + dir, data.path).output, save.output);
}

/// Runs a python3 script with `arguments`, its output and errors kept in `scratch`.
testing::ProcessResult RunPython(const std::filesystem::path& script, const std::string& arguments,
                                 const std::filesystem::path& scratch) {
    const std::filesystem::path out = scratch / "script.out";
    const std::filesystem::path err = scratch / "script.err";
    const std::string command = "python3 '" + script.string() + "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    testing::ProcessResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = testing::ReadFile(out);
    result.errors = testing::ReadFile(err);
    return result;
}

/// Runs scripts/balance with `arguments` on the two-level content.
testing::ProcessResult RunBalance(const TwoLevelContent& content, const std::string& arguments,
                                  const std::filesystem::path& scratch) {
    return RunPython(TAPSTRIKE_BALANCE_SCRIPT,
                     "--game '" + std::string(TAPSTRIKE_APP_BINARY) + "' --content-dir '" +
                         content.root.string() + "' " + arguments,
                     scratch);
}

TEST(BalanceReport, ItsJsonHoldsALineForEachLevelAndSkillInTheNamedShape) {
    const TwoLevelContent content;
    TemporaryDirectory scratch;
    const std::filesystem::path json = scratch.path / "report.json";
    const testing::ProcessResult report =
        RunBalance(content, "--runs 2 --jobs 3 --json '" + json.string() + "'", scratch.path);
    ASSERT_EQ(report.status, 0) << report.errors;

    const Json read = Json::parse(testing::ReadFile(json));
    ASSERT_TRUE(read["levels"].is_array());
    std::set<std::string> seen;
    for (const Json& line : read["levels"]) {
        SCOPED_TRACE(line.dump());
        std::vector<std::string> names;
        for (const auto& [name, value] : line.items())
            names.push_back(name);
        ASSERT_GE(names.size(), 6u);
        EXPECT_EQ(
            std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"world", "level", "skill", "runs", "won", "mean_seconds"}));
        EXPECT_EQ(line["level"], 1);
        EXPECT_EQ(line["runs"], 2);
        EXPECT_GE(line["won"].get<int>(), 0);
        EXPECT_LE(line["won"].get<int>(), 2);
        EXPECT_GT(line["mean_seconds"].get<double>(), 1.0);
        EXPECT_TRUE(line["hostages_lost"].is_number_integer());
        seen.insert(std::to_string(line["world"].get<int>()) + " " +
                    line["skill"].get<std::string>());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"1 novice", "1 casual", "1 expert", "2 novice",
                                           "2 casual", "2 expert"}));
    EXPECT_EQ(read["levels"].size(), 6u);
    // The table has a row per level.
    EXPECT_NE(report.output.find("    1     1 |"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("    2     1 |"), std::string::npos) << report.output;
}

TEST(BalanceReport, PlaysTheWorldsAndSkillsAskedForAndRefusesWhatTheContentLacks) {
    const TwoLevelContent content;
    TemporaryDirectory scratch;
    const std::filesystem::path json = scratch.path / "report.json";
    const testing::ProcessResult picked =
        RunBalance(content, "--runs 1 --worlds 2 --skills expert --json '" + json.string() + "'",
                   scratch.path);
    ASSERT_EQ(picked.status, 0) << picked.errors;
    const Json read = Json::parse(testing::ReadFile(json));
    ASSERT_EQ(read["levels"].size(), 1u);
    EXPECT_EQ(read["levels"][0]["world"], 2);
    EXPECT_EQ(read["levels"][0]["skill"], "expert");

    for (const char* wrong : {"--worlds 3", "--levels 2", "--skills pro", "--runs 0"}) {
        SCOPED_TRACE(wrong);
        const testing::ProcessResult refused = RunBalance(content, wrong, scratch.path);
        EXPECT_EQ(refused.status, 2) << refused.errors;
        EXPECT_FALSE(refused.errors.empty());
    }
}

// The shipped level scenes and the base scene's world table are written by the level script
// from its table: a scene edited by hand, or a table changed without running the script, would
// go unnoticed until the next run overwrote it.
TEST(LevelScript, TheShippedScenesAreWhatItsTableWritesAndAChangedOneIsNamed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& scenes)> change;
        int status;
        const char* named; ///< in the errors, or nullptr
    };
    const Case cases[] = {
        {"as shipped", [](const std::filesystem::path&) {}, 0, nullptr},
        {"a level scene edited by hand",
         [](const std::filesystem::path& scenes) {
             std::ofstream(scenes / "levels" / "third.scene.json", std::ios::app) << " ";
         },
         1, "content/scenes/levels/third.scene.json is not what the level table writes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory copy;
        const std::filesystem::path scenes = copy.path / "content" / "scenes";
        std::filesystem::create_directories(scenes.parent_path());
        std::filesystem::copy(std::filesystem::path(TAPSTRIKE_CONTENT_DIR) / "scenes", scenes,
                              std::filesystem::copy_options::recursive);
        c.change(scenes);
        const testing::ProcessResult checked =
            RunPython(scenes / "levels" / "make_levels.py", "--check", copy.path);
        EXPECT_EQ(checked.status, c.status) << checked.errors;
        if (c.named) {
            EXPECT_NE(checked.errors.find(c.named), std::string::npos) << checked.errors;
        } else {
            EXPECT_EQ(checked.errors, "");
        }
    }
}

} // namespace
} // namespace app
