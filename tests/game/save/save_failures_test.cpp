// Saves that the store file does not take: each is logged, counted, shown on the screens and
// written again at the next save point, for every way a real store stops taking writes.
#include "engine/storage/sqlite_key_value_store.h"
#include "engine/storage/write_behind_store.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/ui/debug_buttons.h"
#include "tests/game/ui/screens_fixture.h"
#include "tests/support/store_faults.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace game::testing {
namespace {

using tapstrike::testing_support::SecondConnection;
using tapstrike::testing_support::SmallDisk;
using tapstrike::testing_support::TemporaryDirectory;

/// One way of making the store refuse writes, and of ending it.
struct Fault {
    std::function<void()> start;
    std::function<void()> stop;
};

/// The store file of `directory`, written as called or on a writer thread.
std::unique_ptr<engine::KeyValueStore> OpenStore(const std::filesystem::path& directory,
                                                 bool inBackground,
                                                 std::vector<std::string>& lines) {
    const engine::StorageErrorLog log = [&lines](std::string_view line) {
        lines.emplace_back(line);
    };
    std::string error;
    std::unique_ptr<engine::KeyValueStore> store;
    if (inBackground) {
        store = engine::WriteBehindStore::OpenSqlite(directory, log, error);
    } else {
        engine::StoreOpenResult opened = engine::SqliteKeyValueStore::Open(directory, log);
        error = opened.error;
        store = std::move(opened.store);
    }
    EXPECT_TRUE(store) << error;
    return store;
}

/// Plays a first launch on the store of `directory`, breaks the store with `makeFault`, saves new
/// progress (which fails), mends it and saves again; checks every step on the way. A store that
/// writes in the background is drained after each save, as a quitting game drains it.
void SaveThroughAFault(const char* name, const std::filesystem::path& directory,
                       const std::function<Fault(const std::filesystem::path& file)>& makeFault,
                       bool inBackground) {
    SCOPED_TRACE(std::string(name) + (inBackground ? ", written behind" : ", written as called"));
    std::vector<std::string> storeLines;
    std::unique_ptr<engine::KeyValueStore> store = OpenStore(directory, inBackground, storeLines);
    ASSERT_TRUE(store);
    ScreensOptions options;
    options.sharedStore = store.get();
    options.money = 10;
    ScreensWorld world(options);
    world.Frames(1);
    world.store->Drain();
    ASSERT_NE(world.Stored().find(R"("money":10,)"), std::string::npos);
    EXPECT_EQ(world.Save().FailedSaves(), 0);
    EXPECT_EQ(world.Ui().SaveNotice(), nullptr) << "no notice while saves go through";

    const Fault fault = makeFault(directory / engine::SqliteKeyValueStore::FileName);
    fault.start();
    world.player->currentMoney = 500;
    world.Save().UpdateSavedData();
    world.store->Drain();
    EXPECT_EQ(world.Save().FailedSaves(), 1);
    EXPECT_TRUE(world.Save().SaveBehind());
    EXPECT_TRUE(world.engine.GetLog().HasErrorContaining(
        "GameData: not saved (the store did not take the write); 1 save failed so far"));
    EXPECT_FALSE(storeLines.empty()) << "the store says why";
    const engine::TextLabel* notice = world.Ui().SaveNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->Object().ActiveInHierarchy());
    EXPECT_EQ(notice->text, UIController::SaveNoticeText);
    fault.stop();
    EXPECT_NE(world.Stored().find(R"("money":10,)"), std::string::npos)
        << "the failed save left the old document";

    world.Save().UpdateSavedData(); // the next save point
    EXPECT_TRUE(world.store->Drain());
    EXPECT_EQ(world.Save().FailedSaves(), 1);
    EXPECT_FALSE(world.Save().SaveBehind());
    EXPECT_FALSE(notice->Object().ActiveInHierarchy());
    EXPECT_TRUE(world.engine.GetLog().HasErrorContaining("GameData: saved again"));

    // Durable: a fresh connection reads the progress the failed save had.
    store.reset();
    engine::StoreOpenResult reopened = engine::SqliteKeyValueStore::Open(directory, {});
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_NE(reopened.store->GetText("GameData").value_or("").find(R"("money":500,)"),
              std::string::npos);
}

TEST(SaveFailures, AFailedSaveIsLoggedShownAndWrittenAgainAtTheNextSavePoint) {
    // Faults a second connection to the store file makes and mends.
    struct ConnectionFault {
        const char* name;
        void (SecondConnection::*start)();
        void (SecondConnection::*stop)();
    };
    const ConnectionFault faults[] = {
        {"locked by another connection", &SecondConnection::HoldExclusiveLock,
         &SecondConnection::Release},
        {"a schema that refuses writes", &SecondConnection::RefuseWrites,
         &SecondConnection::AcceptWrites},
    };
    for (const bool inBackground : {false, true}) {
        for (const ConnectionFault& fault : faults) {
            TemporaryDirectory directory;
            std::unique_ptr<SecondConnection> other;
            SaveThroughAFault(
                fault.name, directory.path,
                [&other, &fault](const std::filesystem::path& file) {
                    other = std::make_unique<SecondConnection>(file);
                    return Fault{[&other, &fault] { ((*other).*fault.start)(); },
                                 [&other, &fault] { ((*other).*fault.stop)(); }};
                },
                inBackground);
        }
    }
    SmallDisk disk(512);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: the full disk is not tried";
    for (const bool inBackground : {false, true}) {
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(disk.Path() /
                                    (std::string(engine::SqliteKeyValueStore::FileName) + suffix));
        SaveThroughAFault(
            "a full disk", disk.Path(),
            [&disk](const std::filesystem::path&) {
                return Fault{[&disk] { disk.Fill(); }, [&disk] { disk.Empty(); }};
            },
            inBackground);
    }
}

TEST(SaveFailures, AStoredDocumentThatCannotBeSetAsideCountsEverySaveAsFailed) {
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "written behind" : "written as called");
        TemporaryDirectory directory;
        std::vector<std::string> storeLines;
        std::unique_ptr<engine::KeyValueStore> store =
            OpenStore(directory.path, inBackground, storeLines);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->SetText("GameData", "not a document"));
        ASSERT_TRUE(store->Drain());
        SecondConnection other(directory.path / engine::SqliteKeyValueStore::FileName);
        other.RefuseWrites(); // the copy aside cannot be written either
        ScreensOptions options;
        options.sharedStore = store.get();
        ScreensWorld world(options);
        world.Frames(1);
        world.store->Drain();
        EXPECT_GE(world.Save().FailedSaves(), 1);
        EXPECT_TRUE(world.Save().SaveBehind());
        ASSERT_NE(world.Ui().SaveNotice(), nullptr);
        EXPECT_TRUE(world.Ui().SaveNotice()->Object().ActiveInHierarchy());
        EXPECT_EQ(world.Stored(), "not a document") << "never overwritten unseen";
        store.reset();
        engine::StoreOpenResult reopened = engine::SqliteKeyValueStore::Open(directory.path, {});
        ASSERT_TRUE(reopened.store) << reopened.error;
        EXPECT_EQ(reopened.store->GetText("GameData"), "not a document") << "nor on disk";
    }
}

// A store that fails to read the saved game is not an empty one: taken for a first launch, the
// game would write its authored start over the progress at the first save.
TEST(SaveFailures, AStoredDocumentTheStoreCannotReadIsNeverOverwritten) {
    for (const bool inBackground : {false, true}) {
        SCOPED_TRACE(inBackground ? "written behind" : "written as called");
        TemporaryDirectory directory;
        std::vector<std::string> storeLines;
        std::unique_ptr<engine::KeyValueStore> store =
            OpenStore(directory.path, inBackground, storeLines);
        ASSERT_TRUE(store);
        const std::string saved = R"({"playerInfo":{"money":777}})";
        {
            // Written by an earlier run: this run's store has not read it yet.
            engine::StoreOpenResult earlier = engine::SqliteKeyValueStore::Open(directory.path, {});
            ASSERT_TRUE(earlier.store) << earlier.error;
            ASSERT_TRUE(earlier.store->SetText("GameData", saved));
        }
        SecondConnection other(directory.path / engine::SqliteKeyValueStore::FileName);
        other.HideValues();
        ScreensOptions options;
        options.sharedStore = store.get();
        ScreensWorld world(options);
        world.Frames(1);
        EXPECT_TRUE(world.engine.GetLog().HasErrorContaining(
            "GameData: the stored document could not be read (storage: reading a value failed"));
        world.Save().UpdateSavedData(); // a save point: still nothing is written
        world.store->Drain();
        EXPECT_GE(world.Save().FailedSaves(), 1);
        ASSERT_NE(world.Ui().SaveNotice(), nullptr);
        EXPECT_TRUE(world.Ui().SaveNotice()->Object().ActiveInHierarchy());

        other.ShowValues(); // readable again: the document is as it was
        world.Save().UpdateSavedData();
        world.store->Drain();
        EXPECT_EQ(store->GetText("GameData"), saved);
    }
}

// The game's other stored values and the developer panel's wipe: a write the store refuses is
// logged and counted with the failed saves, and a refused wipe does not quit.
TEST(SaveFailures, RefusedCounterWritesAndWipesAreLoggedAndCounted) {
    ScreensWorld world;
    world.Frames(1);
    ASSERT_EQ(world.Save().FailedSaves(), 0);
    world.store->refuseWrites = true;

    GameplayAnalytics::Instance(world.engine).SendLevelStartEvent(1, 0, "Level_1");
    EXPECT_TRUE(world.engine.GetLog().HasErrorContaining(
        "GameplayAnalytics: the count of levels started (1) was not stored"));
    EXPECT_EQ(world.Save().FailedSaves(), 1);
    ASSERT_NE(world.Ui().SaveNotice(), nullptr);
    EXPECT_TRUE(world.Ui().SaveNotice()->Object().ActiveInHierarchy());

    engine::SceneObject* panel = world.content.CreateCopy("Diagnostics");
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    panel->FindBehaviour<DebugButtons>()->clearPrefsAndQuit->Click();
    EXPECT_TRUE(
        world.engine.GetLog().HasErrorContaining("DebugButtons: clearing the store failed"));
    EXPECT_FALSE(world.engine.GetApplication().IsQuitRequested());
    EXPECT_TRUE(world.store->HasKey("GameData"));
}

} // namespace
} // namespace game::testing
