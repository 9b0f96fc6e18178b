// The file store's promises: values outlive the process, a kill loses no completed write, a
// damaged file is set aside instead of stopping the game, and unusable paths say which path.
#include "engine/storage/sqlite_key_value_store.h"
#include "tests/support/temporary_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <vector>

namespace engine {
namespace {

using tapstrike::testing_support::TemporaryDirectory;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests the SQLite store against real files, mostly by closing, killing or damaging it and then
// opening the same directory again. The fixture gives each test its own directory and gathers the
// store's log lines, which must stay empty after a normal reopen or a kill and hold exactly one
// line after damage. The kill test forks a writer that reports its progress through a pipe, and
// KeyFor, TextFor and IntegerFor let the parent recompute what each reported write must have
// stored.
class SqliteKeyValueStoreTest : public ::testing::Test {
protected:
    /// Opens the store in the test's directory, collecting its error-log lines.
    std::unique_ptr<SqliteKeyValueStore> OpenStore() {
        // The callback captures the fixture, so a store opened here must be destroyed before the
        // fixture is.
        StoreOpenResult opened = SqliteKeyValueStore::Open(
            directory.path, [this](std::string_view line) { logLines.emplace_back(line); });
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed open is
        // recorded here and callers must check the pointer themselves.
        EXPECT_TRUE(opened.store) << opened.error;
        return std::move(opened.store);
    }

    [[nodiscard]] std::filesystem::path StoreFile() const {
        return directory.path / SqliteKeyValueStore::FileName;
    }

    /// Files next to the store whose names start with the store's name and ".corrupt-".
    [[nodiscard]] std::vector<std::filesystem::path> MovedAsideFiles() const {
        std::vector<std::filesystem::path> found;
        const std::string prefix = std::string(SqliteKeyValueStore::FileName) + ".corrupt-";
        // SQLite keeps -wal and -shm files beside a database. They are skipped when moved aside
        // too, so one damaged database counts as one file.
        for (const auto& entry : std::filesystem::directory_iterator(directory.path))
            if (entry.path().filename().string().starts_with(prefix) &&
                !entry.path().filename().string().ends_with("-wal") &&
                !entry.path().filename().string().ends_with("-shm"))
                found.push_back(entry.path());
        return found;
    }

    TemporaryDirectory directory;
    std::vector<std::string> logLines;
};

TEST_F(SqliteKeyValueStoreTest, ValuesSurviveClosingAndReopening) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetText("GameData", "{\"money\":250}"));
        ASSERT_TRUE(store->SetInteger("gamesPlayedSaveName", 12));
        ASSERT_TRUE(store->SetText("gone", "x"));
        ASSERT_TRUE(store->DeleteKey("gone"));
    }
    // The first store was destroyed at the end of the block above, so these values can only come
    // from disk.
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetText("GameData"), "{\"money\":250}");
    EXPECT_EQ(store->GetInteger("gamesPlayedSaveName", 0), 12);
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->FilePath(), StoreFile());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SqliteKeyValueStoreTest, DeleteAllIsDurable) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetInteger("bonusShowTries", 2));
        ASSERT_TRUE(store->DeleteAll());
    }
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("bonusShowTries"));
}

// Write i is text for even i and an integer for odd i; texts are long enough to span pages, so
// a torn write would show as a wrong value.
std::string KeyFor(std::int32_t i) {
    return "key-" + std::to_string(i);
}
// Lengths run from 500 to 6499 bytes: write 2 gives 574 times 'c', and write 164 wraps round to
// 568 times 'i'. The result depends on i alone, so parent and child agree without sharing the
// text.
std::string TextFor(std::int32_t i) {
    return std::string(static_cast<std::size_t>(500 + (i * 37) % 6000),
                       static_cast<char>('a' + i % 26));
}
// For whole i this is never -1, the fallback used when reading back, so a lost integer cannot pass
// for a stored one. Write 1 stores -993 and write 143 stores 1.
std::int32_t IntegerFor(std::int32_t i) {
    return i * 7 - 1000;
}

TEST_F(SqliteKeyValueStoreTest, KillDuringABurstOfWritesKeepsEveryCompletedWrite) {
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit or the kill, so it never runs the fixture's teardown or
    // GoogleTest's reporting, which belong to the parent.
    if (child == 0) {
        // The child writes until it is killed, reporting each write after it returned.
        close(reports[0]);
        StoreOpenResult opened = SqliteKeyValueStore::Open(directory.path, {});
        if (!opened.store) _exit(3);
        for (std::int32_t i = 0; i < 1'000'000; ++i) {
            const bool written = i % 2 == 0 ? opened.store->SetText(KeyFor(i), TextFor(i))
                                            : opened.store->SetInteger(KeyFor(i), IntegerFor(i));
            if (!written) _exit(4);
            // Sent only after the setter has returned true, so an index in the pipe stands for a
            // write the store has claimed as done.
            if (write(reports[1], &i, sizeof i) != sizeof i) _exit(5);
        }
        _exit(0);
    }
    // The parent must close its copy of the write end. Otherwise the pipe would never reach its
    // end after the child dies, and the second read loop would block forever.
    close(reports[1]);

    std::set<std::int32_t> completed;
    std::int32_t index = 0;
    while (completed.size() < 200 && read(reports[0], &index, sizeof index) == sizeof index)
        completed.insert(index);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // The child kept writing between the 200th report and the signal. Those reports are still in
    // the pipe, and their writes must be checked as well.
    while (read(reports[0], &index, sizeof index) == sizeof index)
        completed.insert(index);
    close(reports[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that stopped by itself with code 3, 4 or 5 failed to open, write or report, and then
    // the kill proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill, status " << status;
    ASSERT_GE(completed.size(), 200u);

    auto store = OpenStore();
    ASSERT_TRUE(store);
    for (const std::int32_t i : completed) {
        SCOPED_TRACE("write " + std::to_string(i));
        if (i % 2 == 0)
            ASSERT_EQ(store->GetText(KeyFor(i)), TextFor(i));
        else
            ASSERT_EQ(store->GetInteger(KeyFor(i), -1), IntegerFor(i));
    }
    // The write under way at the kill, if any, is either whole or absent.
    const std::int32_t next = *completed.rbegin() + 1;
    // The child may also have finished this write and died before reporting it, so finding the key
    // is no error. Only a wrong value is.
    if (store->HasKey(KeyFor(next))) {
        if (next % 2 == 0)
            EXPECT_EQ(store->GetText(KeyFor(next)), TextFor(next));
        else
            EXPECT_EQ(store->GetInteger(KeyFor(next), -1), IntegerFor(next));
    }
    EXPECT_TRUE(logLines.empty());
}

// Each damage function runs on the file of a closed store and changes it in place.
struct DamageCase {
    const char* name;
    std::function<void(const std::filesystem::path& file)> damage;
};

TEST_F(SqliteKeyValueStoreTest, DamagedFileIsMovedAsideAndAFreshStoreWorks) {
    const DamageCase cases[] = {
        {"text where the database should be",
         [](const std::filesystem::path& file) {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 400; ++i)
                 out << "this is not a database, only some text. ";
         }},
        {"database with garbage pages",
         [](const std::filesystem::path& file) {
             // Opening for both reading and writing keeps the existing content, where output alone
             // would truncate the file.
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             out.seekp(4096); // keep the header page, overwrite the table's pages
             // Overwrites bytes 4096 to 16383. The 300 values of 200 bytes come to 60000 bytes, so
             // this stays inside the file and its size does not change.
             for (int i = 0; i < 3 * 4096; ++i)
                 out.put(static_cast<char>(0x5a));
         }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the directory as well as its files, so the file moved aside by the previous row
        // is not counted again. The next open has to create the directory anew.
        std::filesystem::remove_all(directory.path);
        logLines.clear();
        {
            // A populated store, closed cleanly so every page is in the main file.
            auto store = OpenStore();
            ASSERT_TRUE(store);
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE(store->SetText(KeyFor(i), std::string(200, 'v')));
        }
        c.damage(StoreFile());
        // Measured before reopening, because afterwards this path holds the fresh database and the
        // damaged one has another name.
        std::uintmax_t damagedSize = std::filesystem::file_size(StoreFile());

        auto store = OpenStore();
        ASSERT_TRUE(store);
        // This key was written before the damage, so its absence shows that the new store started
        // empty.
        EXPECT_FALSE(store->HasKey(KeyFor(1)));
        ASSERT_TRUE(store->SetText("GameData", "{}"));
        EXPECT_EQ(store->GetText("GameData"), "{}");

        const auto aside = MovedAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(std::filesystem::file_size(aside.front()), damagedSize); // kept as it was
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_THAT(logLines.front(), StartsWith("storage: the database '" + StoreFile().string()));
        EXPECT_THAT(logLines.front(), HasSubstr(aside.front().filename().string()));
    }
}

TEST_F(SqliteKeyValueStoreTest, UnusablePathsNameThePath) {
    // As root every permission check passes, so these use paths that fail for anyone.
    const std::filesystem::path regularFile = directory.path / "a-file";
    std::ofstream(regularFile) << "x";
    const std::filesystem::path storeIsDirectory = directory.path / "store-is-directory";
    // Puts a directory where the database file belongs, so the data directory itself is usable and
    // only opening the database fails.
    std::filesystem::create_directories(storeIsDirectory / SqliteKeyValueStore::FileName);

    struct PathCase {
        const char* name;
        std::filesystem::path dataDirectory;
        std::string expected;
    };
    const PathCase cases[] = {
        {"data directory under a file", regularFile / "data",
         "storage: cannot create the data directory '" + (regularFile / "data").string() + "'"},
        {"data directory is a file", regularFile,
         "storage: the data directory '" + regularFile.string() + "' is not a directory"},
        {"store file is a directory", storeIsDirectory,
         "storage: cannot open the database '" +
             (storeIsDirectory / SqliteKeyValueStore::FileName).string() + "'"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StoreOpenResult opened = SqliteKeyValueStore::Open(c.dataDirectory, {});
        EXPECT_FALSE(opened.store);
        // Only the start is compared, which leaves room for a reason after the path.
        EXPECT_THAT(opened.error, StartsWith(c.expected));
    }
}

} // namespace
} // namespace engine
