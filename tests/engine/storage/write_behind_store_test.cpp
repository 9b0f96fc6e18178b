// The write-behind store's promises: reads see every write asked for while the writer thread is
// still behind, outcomes and the wrapped store's log lines come back on the game's thread in
// order, a failed write leaves reads with what is really stored, quitting makes every queued
// write, and a process killed at any moment leaves a whole store with the drained progress.
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/write_behind_store.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <set>
#include <thread>

namespace engine {
namespace {

using tapstrike::testing_support::TemporaryDirectory;

/// A memory store whose writes wait while the gate is held, and fail for one key when asked
/// (logging a line, as a real store does).
class GatedStore final : public KeyValueStore {
public:
    explicit GatedStore(StorageErrorLog log) : log(std::move(log)) {}

    void Hold() { held = true; }
    void Open() { held = false; }

    std::optional<std::string> GetText(std::string_view key) const override {
        return values.GetText(key);
    }
    std::int32_t GetInteger(std::string_view key, std::int32_t fallback) const override {
        return values.GetInteger(key, fallback);
    }
    bool HasKey(std::string_view key) const override { return values.HasKey(key); }
    std::optional<RawValue> GetRaw(std::string_view key) const override {
        return values.GetRaw(key);
    }
    bool SetText(std::string_view key, std::string_view value) override {
        return Pass(key) && values.SetText(key, value);
    }
    bool SetInteger(std::string_view key, std::int32_t value) override {
        return Pass(key) && values.SetInteger(key, value);
    }
    bool SetRaw(std::string_view key, const RawValue& value) override {
        return Pass(key) && values.SetRaw(key, value);
    }
    bool DeleteKey(std::string_view key) override { return Pass(key) && values.DeleteKey(key); }
    bool DeleteAll() override { return Pass({}) && values.DeleteAll(); }

    std::string failingKey; ///< writes of this key fail (set before writing)
    std::thread::id writerThread;
    std::atomic<int> entered = 0; ///< writes begun (the writer thread has taken them)

private:
    bool Pass(std::string_view key) {
        writerThread = std::this_thread::get_id();
        ++entered;
        while (held)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (failingKey.empty() || key != failingKey) return true;
        log("storage: writing '" + std::string(key) + "' failed");
        return false;
    }

    MemoryKeyValueStore values;
    StorageErrorLog log;
    std::atomic<bool> held = false;
};

struct Gated {
    std::unique_ptr<WriteBehindStore> store;
    GatedStore* inner = nullptr;
};

Gated OpenGated(StorageErrorLog log) {
    Gated gated;
    gated.store = WriteBehindStore::Open(
        [&gated](StorageErrorLog innerLog) {
            auto made = std::make_unique<GatedStore>(std::move(innerLog));
            gated.inner = made.get();
            return made;
        },
        std::move(log));
    return gated;
}

const std::string Keys[] = {"GameData", "gamesPlayedSaveName", "bonusShowTries", "other"};

/// Every read of every key agrees between the two stores.
void ExpectSameReads(const KeyValueStore& seen, const KeyValueStore& model, int step) {
    for (const std::string& key : Keys) {
        SCOPED_TRACE("step " + std::to_string(step) + ", key " + key);
        ASSERT_EQ(seen.GetText(key), model.GetText(key));
        ASSERT_EQ(seen.GetInteger(key, -7), model.GetInteger(key, -7));
        ASSERT_EQ(seen.HasKey(key), model.HasKey(key));
        ASSERT_EQ(seen.GetRaw(key), model.GetRaw(key));
    }
}

// Random writes of every kind against a memory store as the model, the writer held back for
// stretches so that reads must come from what is queued; afterwards the wrapped store holds it.
TEST(WriteBehindStore, ReadsSeeEveryWriteAskedForAndDrainingLeavesItStored) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 chance(seed);
        Gated gated = OpenGated({});
        ASSERT_TRUE(gated.store);
        MemoryKeyValueStore model;
        ExpectSameReads(*gated.store, model, -1); // every key read once, as the game starts
        for (int step = 0; step < 300; ++step) {
            const std::string& key = Keys[chance() % std::size(Keys)];
            switch (chance() % 9) {
            case 0:
            case 1: {
                const std::string value(chance() % 40, static_cast<char>('a' + chance() % 26));
                gated.store->SetText(key, value);
                model.SetText(key, value);
                break;
            }
            case 2:
            case 3: {
                const auto value = static_cast<std::int32_t>(chance());
                gated.store->SetInteger(key, value);
                model.SetInteger(key, value);
                break;
            }
            case 4: {
                const RawValue value = chance() % 2 == 0 ? RawValue(0.5 * chance())
                                                         : RawValue(StoredBytes{"\x01\x02"});
                gated.store->SetRaw(key, value);
                model.SetRaw(key, value);
                break;
            }
            case 5:
                gated.store->DeleteKey(key);
                model.DeleteKey(key);
                break;
            case 6:
                if (chance() % 4 == 0) {
                    gated.store->DeleteAll();
                    model.DeleteAll();
                }
                break;
            case 7:
                gated.inner->Hold();
                break;
            case 8:
                gated.inner->Open();
                break;
            }
            ExpectSameReads(*gated.store, model, step);
        }
        gated.inner->Open();
        EXPECT_TRUE(gated.store->Drain());
        ExpectSameReads(gated.store->Inner(), model, 300);
        ExpectSameReads(*gated.store, model, 300);
    }
}

TEST(WriteBehindStore, AFailedWriteIsToldOnTheGameThreadAfterTheStoresLineAndReadsFallBack) {
    std::vector<std::string> heard; // log lines and outcomes, in the order they came
    std::vector<std::thread::id> threads;
    Gated gated = OpenGated([&heard, &threads](std::string_view line) {
        heard.emplace_back(line);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_TRUE(gated.store);
    KeyValueStore& store = *gated.store;
    const auto told = [&heard, &threads](bool written) {
        heard.emplace_back(written ? "written" : "failed");
        threads.push_back(std::this_thread::get_id());
    };
    store.SetTextThen("GameData", "{\"money\":10}", told);
    EXPECT_TRUE(store.Drain());
    EXPECT_EQ(heard, std::vector<std::string>({"written"}));

    gated.inner->failingKey = "GameData";
    gated.inner->Hold();
    store.SetTextThen("GameData", "{\"money\":500}", told);
    EXPECT_EQ(store.GetText("GameData"), "{\"money\":500}") << "queued, so it reads back";
    store.DeliverOutcomes();
    EXPECT_EQ(heard.size(), 1u) << "nothing is told before the write is made";
    gated.inner->Open();
    EXPECT_FALSE(store.Drain());
    EXPECT_EQ(heard, std::vector<std::string>(
                         {"written", "storage: writing 'GameData' failed", "failed"}));
    EXPECT_EQ(store.GetText("GameData"), "{\"money\":10}") << "what is really stored";
    EXPECT_NE(gated.inner->writerThread, std::this_thread::get_id());
    for (const std::thread::id thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id()) << "told on the game's thread";

    gated.inner->failingKey.clear();
    store.SetTextThen("GameData", "{\"money\":500}", told);
    EXPECT_TRUE(store.Drain());
    EXPECT_EQ(heard.back(), "written");
    EXPECT_EQ(gated.store->Inner().GetText("GameData"), "{\"money\":500}");
}

// The write the writer thread has already taken off the queue is still waited for.
TEST(WriteBehindStore, DrainWaitsForTheWriteUnderWay) {
    Gated gated = OpenGated({});
    ASSERT_TRUE(gated.store);
    gated.inner->Hold();
    ASSERT_TRUE(gated.store->SetInteger("gamesPlayedSaveName", 7));
    while (gated.inner->entered == 0)
        std::this_thread::yield();
    std::thread opener([&gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gated.inner->Open();
    });
    EXPECT_TRUE(gated.store->Drain());
    EXPECT_EQ(gated.store->Inner().GetInteger("gamesPlayedSaveName", 0), 7);
    opener.join();
}

TEST(WriteBehindStore, QuittingMakesEveryQueuedWrite) {
    TemporaryDirectory directory;
    {
        std::string error;
        auto store = WriteBehindStore::OpenSqlite(directory.path, {}, error);
        ASSERT_TRUE(store) << error;
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store->SetInteger("key-" + std::to_string(i), i));
    } // no Drain: the destructor waits for the queue
    StoreOpenResult reopened = SqliteKeyValueStore::Open(directory.path, {});
    ASSERT_TRUE(reopened.store) << reopened.error;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(reopened.store->GetInteger("key-" + std::to_string(i), -1), i) << i;
}

/// The document of save `n`: long enough to span pages, with its number at both ends, so a torn
/// or mixed write shows.
std::string DocumentFor(std::int32_t n) {
    return "{\"save\":" + std::to_string(n) + ",\"pad\":\"" +
           std::string(static_cast<std::size_t>(3000 + (n * 131) % 9000), 'a' + n % 26) +
           "\",\"end\":" + std::to_string(n) + "}";
}

/// The save number of a document DocumentFor made; -1 for anything else.
std::int32_t SaveNumberOf(const std::string& document) {
    const std::size_t colon = document.find(':');
    const std::size_t comma = document.find(',');
    if (colon == std::string::npos || comma == std::string::npos) return -1;
    const std::int32_t n = std::stoi(document.substr(colon + 1, comma - colon - 1));
    return document == DocumentFor(n) ? n : -1;
}

// A child saves documents through the queue, telling the parent each save it asked for and each
// one a Drain confirmed; it is killed at a random moment, many times over the same store. Each
// time the store opens whole, and holds a complete document no older than the last confirmed
// one and no newer than the last one asked for.
TEST(WriteBehindStore, AProcessKilledAtAnyMomentLeavesAWholeStoreWithTheDrainedProgress) {
    TemporaryDirectory directory;
    std::mt19937 chance(21);
    std::int32_t next = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reports[0]);
            std::string error;
            auto store = WriteBehindStore::OpenSqlite(directory.path, {}, error);
            if (!store) _exit(3);
            for (std::int32_t n = next;; ++n) {
                if (!store->SetText("GameData", DocumentFor(n))) _exit(4);
                const std::int32_t asked[2] = {n, 0};
                if (write(reports[1], asked, sizeof asked) != sizeof asked) _exit(5);
                if (n % 3 == 0) { // some saves are confirmed, others left in the queue
                    if (!store->Drain()) _exit(6);
                    const std::int32_t drained[2] = {n, 1};
                    if (write(reports[1], drained, sizeof drained) != sizeof drained) _exit(5);
                }
            }
        }
        close(reports[1]);
        std::int32_t lastAsked = -1;
        std::int32_t lastDrained = -1;
        /// The next report: 1 a confirmed save, 0 one asked for, -1 the pipe's end.
        const auto readReport = [&]() -> int {
            std::int32_t report[2] = {};
            if (read(reports[0], report, sizeof report) != sizeof report) return -1;
            (report[1] == 1 ? lastDrained : lastAsked) = report[0];
            return report[1];
        };
        // A random moment: after a few confirmed saves, a random time into the next ones.
        const int warmUp = 1 + static_cast<int>(chance() % 6);
        for (int drained = 0, kind = 0; drained < warmUp && (kind = readReport()) >= 0;)
            drained += kind;
        std::this_thread::sleep_for(std::chrono::microseconds(chance() % 20000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        // Reports written before the kill are all in the pipe; none come after it.
        while (readReport() >= 0) {
        }
        close(reports[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the kill, status " << status;
        ASSERT_GE(lastDrained, next);

        std::vector<std::string> lines;
        StoreOpenResult reopened = SqliteKeyValueStore::Open(
            directory.path, [&lines](std::string_view line) { lines.emplace_back(line); });
        ASSERT_TRUE(reopened.store) << reopened.error;
        EXPECT_TRUE(lines.empty()) << lines.front(); // not set aside as corrupt
        const std::int32_t stored = SaveNumberOf(reopened.store->GetText("GameData").value_or(""));
        ASSERT_GE(stored, lastDrained) << "a confirmed save was lost";
        ASSERT_LE(stored, lastAsked + 1) << "a save from nowhere";
        next = stored + 1;
    }
}

} // namespace
} // namespace engine
