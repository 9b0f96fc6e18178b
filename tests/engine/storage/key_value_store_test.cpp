// The kind rules every KeyValueStore keeps, run against the file store, the in-memory one and the
// file store written behind (read before its writer thread has caught up).
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/sqlite_key_value_store.h"
#include "engine/storage/write_behind_store.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace engine {
namespace {

using tapstrike::testing_support::TemporaryDirectory;

// Holds three store implementations to the same answers by running each test once per StoreKind.
// SetUp opens the implementation the parameter names, and the test bodies then see it only through
// the KeyValueStore interface, so they cannot depend on how it stores or queues values. Two of the
// tests are tables that write one key and compare what the readers return. No test drains the
// written-behind store, so its reads must be right whether or not a write has been made yet.
enum class StoreKind { Memory, Sqlite, WrittenBehind };

class KeyValueStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // The memory store needs no path, so this case leaves the temporary directory unused.
        if (GetParam() == StoreKind::Memory) {
            store = std::make_unique<MemoryKeyValueStore>();
            return;
        }
        if (GetParam() == StoreKind::WrittenBehind) {
            std::string error;
            store = WriteBehindStore::OpenSqlite(directory.path, {}, error);
            ASSERT_TRUE(store) << error;
            return;
        }
        StoreOpenResult opened = SqliteKeyValueStore::Open(directory.path, {});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // store without checking it for null.
        ASSERT_TRUE(opened.store) << opened.error;
        store = std::move(opened.store);
    }

    // Must stay declared before the store: members are destroyed in reverse order, so the store is
    // closed while its directory object still exists.
    TemporaryDirectory directory;
    std::unique_ptr<KeyValueStore> store;
};

/// One write followed by what each read answers.
struct KindCase {
    const char* name;
    std::function<void(KeyValueStore&)> write;
    std::optional<std::string> text; // GetText("key")
    std::int32_t integer;            // GetInteger("key", -5)
    // Tells a missing key from one of another kind, since both make a reader give its fallback. An
    // integer has no text but is present.
    bool has;                        // HasKey("key")
};

TEST_P(KeyValueStoreContract, ReadsAnswerByKind) {
    // No row writes -5, so getting it back can only mean that GetInteger used its fallback.
    constexpr std::int32_t Default = -5;
    const KindCase cases[] = {
        {"absent", [](KeyValueStore&) {}, std::nullopt, Default, false},
        {"text", [](KeyValueStore& s) { s.SetText("key", "héllo\nworld"); }, "héllo\nworld",
         Default, true},
        {"empty text is present", [](KeyValueStore& s) { s.SetText("key", ""); }, "", Default,
         true},
        {"digits stay text", [](KeyValueStore& s) { s.SetText("key", "12"); }, "12", Default, true},
        {"integer", [](KeyValueStore& s) { s.SetInteger("key", 42); }, std::nullopt, 42, true},
        {"lowest integer",
         [](KeyValueStore& s) { s.SetInteger("key", std::numeric_limits<std::int32_t>::min()); },
         std::nullopt, std::numeric_limits<std::int32_t>::min(), true},
        {"highest integer",
         [](KeyValueStore& s) { s.SetInteger("key", std::numeric_limits<std::int32_t>::max()); },
         std::nullopt, std::numeric_limits<std::int32_t>::max(), true},
        {"integer replaces text",
         [](KeyValueStore& s) {
             s.SetText("key", "old");
             s.SetInteger("key", 7);
         },
         std::nullopt, 7, true},
        {"text replaces integer",
         [](KeyValueStore& s) {
             s.SetInteger("key", 7);
             s.SetText("key", "new");
         },
         "new", Default, true},
        {"overwrite keeps the last",
         [](KeyValueStore& s) {
             s.SetInteger("key", 1);
             s.SetInteger("key", 2);
         },
         std::nullopt, 2, true},
        {"deleted",
         [](KeyValueStore& s) {
             s.SetText("key", "gone");
             s.DeleteKey("key");
         },
         std::nullopt, Default, false},
        {"other keys untouched",
         [](KeyValueStore& s) {
             // These keys are one letter longer and one letter shorter than the key being read. A
             // store that matched by prefix could answer "x" for it instead of nothing.
             s.SetText("keys", "x");
             s.SetInteger("ke", 3);
             s.DeleteKey("key");
         },
         std::nullopt, Default, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one store, so each starts from empty and its answers can only come from
        // its own write.
        ASSERT_TRUE(store->DeleteAll());
        c.write(*store);
        EXPECT_EQ(store->GetText("key"), c.text);
        EXPECT_EQ(store->GetInteger("key", Default), c.integer);
        EXPECT_EQ(store->HasKey("key"), c.has);
    }
}

// Every kind a file may hold comes back from the raw reader with its kind and bytes, and the
// text and integer readers see only their own kind.
TEST_P(KeyValueStoreContract, RawValuesKeepTheirKindAndBytes) {
    constexpr std::int32_t Default = -5;
    struct RawCase {
        const char* name;
        RawValue value;
        std::optional<std::string> text;
        std::int32_t integer;
    };
    // The integer reader must neither narrow nor convert. 1 << 40 is 1099511627776, which does not
    // fit 32 bits and reads as -5 rather than a truncated 0, and 3.0 reads as -5 rather than 3.
    // The bytes row passes its length of 3 because a plain C string would end at the embedded
    // zero.
    const RawCase cases[] = {
        {"text", std::string("{\"a\":1}"), "{\"a\":1}", Default},
        {"32-bit integer", std::int64_t{42}, std::nullopt, 42},
        {"64-bit integer", std::int64_t{1} << 40, std::nullopt, Default},
        {"real", 2.5, std::nullopt, Default},
        {"real that looks whole", 3.0, std::nullopt, Default},
        {"bytes with a zero", StoredBytes{std::string("G\0\xff", 3)}, std::nullopt, Default},
        {"no bytes", StoredBytes{}, std::nullopt, Default},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is not emptied between rows, so each write must also replace the previous
        // row's value, usually one of a different kind.
        ASSERT_TRUE(store->SetRaw("key", c.value));
        EXPECT_EQ(store->GetRaw("key"), std::optional<RawValue>(c.value));
        EXPECT_EQ(store->GetText("key"), c.text);
        EXPECT_EQ(store->GetInteger("key", Default), c.integer);
        EXPECT_TRUE(store->HasKey("key"));
    }
    // The typed writers must leave the same raw forms that SetRaw does: text as a string and
    // integers widened to 64 bits. The negative number shows that the sign survives the widening.
    ASSERT_TRUE(store->SetText("key", "t"));
    EXPECT_EQ(store->GetRaw("key"), std::optional<RawValue>(std::string("t")));
    ASSERT_TRUE(store->SetInteger("key", -7));
    EXPECT_EQ(store->GetRaw("key"), std::optional<RawValue>(std::int64_t{-7}));
    EXPECT_EQ(store->GetRaw("absent"), std::nullopt);
}

TEST_P(KeyValueStoreContract, DeleteAllEmptiesTheStore) {
    ASSERT_TRUE(store->SetText("GameData", "{\"money\":10}"));
    ASSERT_TRUE(store->SetInteger("gamesPlayedSaveName", 3));
    ASSERT_TRUE(store->DeleteAll());
    EXPECT_FALSE(store->HasKey("GameData"));
    EXPECT_FALSE(store->HasKey("gamesPlayedSaveName"));
    EXPECT_TRUE(store->SetInteger("gamesPlayedSaveName", 1)); // usable afterwards
    EXPECT_EQ(store->GetInteger("gamesPlayedSaveName", 0), 1);
}

const char* StoreKindName(StoreKind kind) {
    switch (kind) {
    case StoreKind::Memory:
        return "Memory";
    case StoreKind::Sqlite:
        return "Sqlite";
    case StoreKind::WrittenBehind:
        return "WrittenBehind";
    }
    // Reached only by a value outside the enum. With no default case in the switch, compilers can
    // warn when a new kind is not handled.
    return "?";
}

// The last argument names each run after its store, as in ReadsAnswerByKind/Sqlite, instead of by
// index. GoogleTest requires these names to be unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(Stores, KeyValueStoreContract,
                         ::testing::Values(StoreKind::Memory, StoreKind::Sqlite,
                                           StoreKind::WrittenBehind),
                         [](const auto& info) { return StoreKindName(info.param); });

} // namespace
} // namespace engine
