// The built tapstrike binary as a user runs it, without a display: the demo, the saved
// document after a won level, and the clear refusals of bad settings, stores and content.
#include "app_test_support.h"
#include "engine/storage/data_directory_lock.h"
#include "engine/storage/sqlite_key_value_store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>

namespace app {
namespace {

using testing::RunTapstrike;
using testing::TemporaryDirectory;

// The quotes keep a path with spaces together as one argument of the command line; the path itself
// must hold no single quote.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

TEST(TapstrikeProcess, PrintSaveAfterAWonLevelShowsTheDocument) {
    TAPSTRIKE_SKIP_WITHOUT_LEVELS();
    TemporaryDirectory dir;
    const auto data = dir.path / "data";
    const auto summary = dir.path / "summary.json";
    // This run plays and saves, and the next one only prints. They are separate processes sharing
    // nothing but the data directory, so whatever the second prints must have reached the disk.
    const auto played = RunTapstrike("--headless --autoplay --levels 1 --data-dir " + Quoted(data) +
                                         " --summary-json " + Quoted(summary),
                                     dir.path);
    ASSERT_EQ(played.status, 0) << played.errors;
    const nlohmann::json numbers = nlohmann::json::parse(testing::ReadFile(summary));
    // Stops the test here if the level was not won, since the saved progress checked below would
    // then mean nothing.
    ASSERT_EQ(numbers["levels_won"], 1) << numbers.dump();

    const auto printed = RunTapstrike("--print-save --data-dir " + Quoted(data), dir.path);
    ASSERT_EQ(printed.status, 0) << printed.errors;
    const nlohmann::json document = nlohmann::json::parse(printed.output);
    EXPECT_EQ(document["playerInfo"]["levelProgress"], 1) << printed.output;
    // The money is compared with what the first run reported about itself, so the test depends on
    // no fixed amount of earnings.
    EXPECT_EQ(document["playerInfo"]["money"], numbers["money"]) << printed.output;
}

TEST(TapstrikeProcess, ASecondInstanceOnTheSameDataDirectoryRefusesToStart) {
    TemporaryDirectory dir;
    const auto data = dir.path / "data";
    std::filesystem::create_directories(data);
    // This test's process is the first instance: it holds the data directory.
    const engine::DataDirectoryLockResult first = engine::DataDirectoryLock::Acquire(data);
    ASSERT_TRUE(first.lock) << first.error;
    const auto second =
        RunTapstrike("--headless --autoplay --levels 1 --data-dir " + Quoted(data), dir.path);
    EXPECT_EQ(second.status, 2);
    // Status 2 also stands for other refusals, so the text is what proves that the lock was the
    // reason.
    EXPECT_NE(second.errors.find("another instance of the game is running on the data directory"),
              std::string::npos)
        << second.errors;
    // Holds only if the lock is taken before the store is opened, as opening it first would
    // already have left this file behind.
    EXPECT_FALSE(std::filesystem::exists(data / "store.sqlite3")) << "it touched nothing";
}

TEST(TapstrikeProcess, PrintSaveWithoutASaveSaysSoAndCreatesNothing) {
    TemporaryDirectory dir;
    // Deliberately not created here: the last check needs the folder to be absent both before and
    // after the command.
    const auto data = dir.path / "empty";
    const auto printed = RunTapstrike("--print-save --data-dir " + Quoted(data), dir.path);
    // Having no save is told apart from a save that cannot be read, which exits with 2 in the test
    // of damaged stores.
    EXPECT_EQ(printed.status, 1);
    EXPECT_NE(printed.errors.find("no saved game"), std::string::npos) << printed.errors;
    EXPECT_FALSE(std::filesystem::exists(data));
}

/// Every file of `folder` with its size and a hash of its bytes, to see that a command changed
/// nothing there.
std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    // Looks at the top level only. A file the command leaves beside the store, such as a journal,
    // shows up as an extra key and makes the maps differ.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string bytes = testing::ReadFile(entry.path());
        // A std::hash value is only guaranteed to repeat within one run of a program, which is
        // enough here, as both snapshots are taken by this process.
        files[entry.path().filename().string()] = std::to_string(bytes.size()) + " bytes, hash " +
                                                  std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
}

TEST(TapstrikeProcess, PrintSaveOfADamagedStoreOrDocumentTellsWhyAndChangesNothing) {
    // Each maker works through a temporary that is gone at the end of its statement, so the store
    // or stream is closed before the first snapshot and before the child process opens the folder.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> make; ///< fills the data directory
        // A part of the expected error text; it shows which check refused the data, since all four
        // cases exit with the same status.
        const char* reason;
    } cases[] = {
        {"not a database",
         [](const std::filesystem::path& data) {
             // Plain letters lack the header that an SQLite file starts with, so the file exists
             // but cannot be opened as a database.
             std::ofstream(data / "store.sqlite3") << std::string(4096, 'x');
         },
         "storage: cannot read the database"},
        {"document cut short",
         [](const std::filesystem::path& data) {
             (void)engine::SqliteKeyValueStore::Open(data, {}).store->SetText(
                 "GameData", R"({"playerInfo":{"money":)");
         },
         "is not readable: GameData: invalid JSON"},
        {"document nested 200,000 deep",
         [](const std::filesystem::path& data) {
             (void)engine::SqliteKeyValueStore::Open(data, {}).store->SetText(
                 "GameData",
                 R"({"x":)" + std::string(200000, '[') + std::string(200000, ']') + "}");
         },
         "is not readable: GameData: /x/0/0/0/0"},
        {"an integer where the document belongs",
         [](const std::filesystem::path& data) {
             (void)engine::SqliteKeyValueStore::Open(data, {}).store->SetInteger("GameData", 42);
         },
         "GameData: the stored value in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        const auto data = dir.path / "data";
        // The makers need the folder to exist already; an output stream does not create missing
        // directories.
        std::filesystem::create_directories(data);
        c.make(data);
        // Taken after the damage is done, so any difference later is the command's own work.
        const auto before = FolderBytes(data);
        const auto printed = RunTapstrike("--print-save --data-dir " + Quoted(data), dir.path);
        EXPECT_EQ(printed.status, 2) << printed.output << printed.errors;
        EXPECT_EQ(printed.output, "") << "never half a document on the standard output";
        EXPECT_NE(printed.errors.find(c.reason), std::string::npos) << printed.errors;
        EXPECT_EQ(FolderBytes(data), before) << "a look at the store must not move or change it";
    }
}

TEST(TapstrikeProcess, WithoutADisplayAndOptionsItPlaysTheDemo) {
    TemporaryDirectory dir;
    const auto ran = RunTapstrike("", dir.path);
    // Without a line break, find returns npos and substr takes the whole output, so short output
    // is still searched and shown.
    const std::string firstLine = ran.output.substr(0, ran.output.find('\n'));
    EXPECT_NE(firstLine.find("headless demo"), std::string::npos) << ran.output;
    EXPECT_NE(ran.output.find("levels:"), std::string::npos) << "no summary: " << ran.output;
    EXPECT_NE(ran.output.find("--help"), std::string::npos)
        << "no hint at the options: " << ran.output;
    // The greeting, the summary and the hint are expected with any content, but the exit status
    // and the three wins are demanded only when at least two scenes are there to play.
    if (testing::ShippedSceneCount() >= 2) {
        EXPECT_EQ(ran.status, 0) << ran.errors;
        EXPECT_NE(ran.output.find("levels: 3 won"), std::string::npos) << ran.output;
    }
}

// One refused start. The name becomes part of the test's name, where GoogleTest accepts only
// letters, digits and underscores, and the message need only occur somewhere in the error output.
struct BadSetup {
    const char* name;
    std::string arguments; ///< "{dir}" stands for the test's scratch folder
    const char* message;
};

class BadSetups : public ::testing::TestWithParam<BadSetup> {};

TEST_P(BadSetups, ExitWithStatusTwoAndAClearMessage) {
    TemporaryDirectory dir;
    // Well-formed JSON that serves two rows: it is refused as ad settings and again as a replay
    // record.
    std::ofstream(dir.path / "ads.json")
        << R"({"sdkKey": "short", "interstitialAdUnitId": "1a2b3c4d5e6f7081"})";
    std::ofstream(dir.path / "a-file") << "not a folder";
    std::filesystem::create_directories(dir.path / "no-content");
    std::string arguments = GetParam().arguments;
    // Searches from the beginning after every replacement and stops when no placeholder is left;
    // the ads_settings row, with two of them, takes two rounds. The 5 passed to replace is the
    // length of the placeholder.
    for (std::size_t at; (at = arguments.find("{dir}")) != std::string::npos;)
        arguments.replace(at, 5, dir.path.string());
    const auto ran = RunTapstrike(arguments, dir.path);
    EXPECT_EQ(ran.status, 2) << ran.output << ran.errors;
    EXPECT_NE(ran.errors.find(GetParam().message), std::string::npos) << ran.errors;
}

// Rows that name a bad folder or settings file also limit the frames, so a start accepted by
// mistake ends soon. The nobody_plays row gives neither a frame limit nor --autoplay, and that is
// what gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSetups,
    ::testing::Values(
        BadSetup{"ads_settings",
                 "--headless --max-frames 5 --data-dir {dir}/d --ads-settings {dir}/ads.json",
                 "ads.json"},
        BadSetup{"data_dir_is_a_file", "--headless --max-frames 5 --data-dir {dir}/a-file",
                 "a-file"},
        BadSetup{"content_without_build_list",
                 "--headless --max-frames 5 --data-dir {dir}/d --content-dir {dir}/no-content",
                 "no-content"},
        BadSetup{"check_bad_content", "check-content {dir}/no-content", "no-content"},
        BadSetup{"replay_not_a_record", "--replay {dir}/ads.json", "ads.json"},
        BadSetup{"nobody_plays", "--headless --data-dir {dir}/d", "nobody plays"},
        BadSetup{"unknown_option", "--fast", "--fast"}),
    [](const ::testing::TestParamInfo<BadSetup>& info) { return std::string(info.param.name); });

} // namespace
} // namespace app
