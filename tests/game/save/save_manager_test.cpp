// The saved document: the first launch's text, load and save passes, the weapon reconciliation
// by name, restarts on the same store, and stored text that is not a readable document.
#include "engine/assets/json_record.h"
#include "engine/storage/sqlite_key_value_store.h"
#include "tests/game/ui/screens_fixture.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::testing {
namespace {

using tapstrike::testing_support::TemporaryDirectory;

// Reads the weapon list back through the engine's record reader, so the reconciliation cases
// compare entries and their order rather than text. The reader returns an error message, empty on
// success; a failure is recorded with the offending text, and the function still returns whatever
// was read.
std::vector<WeaponInfo> SavedWeapons(const std::string& text) {
    SaveData read;
    EXPECT_TRUE(engine::ReadJsonRecord(text, read).empty()) << text;
    return read.weaponInfo;
}

// The text is well formed at every depth: a depth of 2 gives "extra":[[]]. The nesting sits under
// a member the game ignores, so only the depth can make the document unreadable.
std::string DeepArrays(int depth) {
    return R"({"playerInfo":{"money":1},"extra":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
}

// The filler string alone is as long as the limit, so the members and quotes around it push the
// whole text over. It is well-formed JSON, which leaves the length as the only reason to refuse
// it.
std::string LongDocument() {
    return R"({"playerInfo":{"money":1},"extra":")" + std::string(engine::MaxRecordTextBytes, 'x') +
           "\"}";
}

// The whole text is compared, so member order, spacing and escaping are all fixed by this test.
// The four catalog entries give three stored weapons, because the slot with the empty name is left
// out, and the quotes in the last name must come out escaped. A change to the written form shows
// up here first.
TEST(SaveManager, AFirstLaunchStoresTheAuthoredStateInTheDocumentsExactForm) {
    ScreensOptions options;
    options.catalog = {{"Knife", true}, {"Axe", false}, {"", false}, {"Star \"X\"", false}};
    options.money = 120;
    options.world = 1;
    options.levelInWorld = 2;
    options.levelProgress = 7;
    ScreensWorld world(options);
    world.Frames(1);
    EXPECT_EQ(
        world.Stored(),
        R"({"playerInfo":{"money":120,"currentWeaponName":"Knife","currentWorldFromPool":1,)"
        R"("currentLevelInWorld":2,"levelProgress":7,"firstLaunch":false},)"
        R"("weaponInfo":[{"weaponName":"Knife","isAvalable":true},{"weaponName":"Axe","isAvalable":false},)"
        R"({"weaponName":"Star \"X\"","isAvalable":false}],"preferences":{"sound":true,"vibro":true}})");
}

// This is a round trip: the load fills the player and the catalog, and the saves that follow must
// give back the same bytes. The stored firstLaunch is true, unlike the false that a first launch
// writes, so the test also shows that the value is carried over rather than set anew.
TEST(SaveManager, ADocumentTheGameWroteIsLoadedAndSavedAgainUnchanged) {
    const std::string stored =
        R"({"playerInfo":{"money":2300,"currentWeaponName":"Axe","currentWorldFromPool":1,)"
        R"("currentLevelInWorld":2,"levelProgress":8,"firstLaunch":true},)"
        R"("weaponInfo":[{"weaponName":"Knife","isAvalable":true},{"weaponName":"Axe","isAvalable":true},)"
        R"({"weaponName":"Star","isAvalable":false},{"weaponName":"Retired","isAvalable":true}],)"
        R"("preferences":{"sound":false,"vibro":true}})";
    ScreensOptions options;
    options.storedDocument = stored;
    ScreensWorld world(options);
    world.Frames(2);
    // Without this count the unchanged text below would prove little, since a game that never
    // saved would pass as well.
    EXPECT_EQ(world.store->writes, 3) << "the preferences screen's start saves three times";
    EXPECT_EQ(world.Stored(), stored);
    EXPECT_EQ(world.player->currentMoney, 2300);
    EXPECT_EQ(world.player->currentWorldFromPool, 1);
    EXPECT_EQ(world.player->currentLevelInWorld, 2);
    EXPECT_EQ(world.player->levelProgress, 8);
    EXPECT_TRUE(world.weapons[1]->isAvalable);
    EXPECT_EQ(world.player->currentWeapon.Get(), world.weapons[1])
        << "the saved weapon is equipped again";
    EXPECT_FALSE(world.Prefs().sound.current);
    EXPECT_TRUE(world.engine.GetLog().HasInfo("Axe"));
}

TEST(SaveManager, AnUnlockedWeaponAndTheProgressSurviveARestart) {
    engine::MemoryKeyValueStore disk;
    ScreensOptions options;
    options.sharedStore = &disk;
    {
        ScreensWorld first(options);
        first.Frames(1);
        first.weapons[1]->isAvalable = true; // a hand-out: unlocked and equipped, then saved
        first.player->currentWeapon = first.core->allGuns[1];
        first.player->currentMoney = 550;
        first.player->levelProgress = 1;
        // The changes above touch only the live weapon and player objects; this call is what puts
        // them in the document before the first run ends.
        first.Save().UpdateSavedData();
    }
    ScreensWorld second(options); // the catalog's authored flags again: only Knife unlocked
    // Checked before any frame runs, so that the true flag found after the first frame can only
    // have come from the stored document.
    EXPECT_FALSE(second.weapons[1]->isAvalable);
    second.Frames(1);
    EXPECT_TRUE(second.weapons[1]->isAvalable);
    EXPECT_EQ(second.player->currentWeapon.Get(), second.weapons[1]);
    EXPECT_EQ(second.player->currentMoney, 550);
    EXPECT_EQ(second.player->levelProgress, 1);
}

// Each case loads a stored weapon list into a catalog that differs from it, then saves twice. The
// expected flags follow the order of the catalog, while the expected entries follow the order of
// the stored list, with new weapons at the end.
TEST(SaveManager, WeaponsAreReconciledByNameAndNewEntriesAppendedByPosition) {
    struct Case {
        const char* name;
        std::vector<TestWeapon> catalog; // authored flags
        const char* savedWeapons;        // the stored weaponInfo array
        std::vector<bool> loaded;        // catalog flags after loading (empty slots: false)
        std::vector<WeaponInfo> saved;   // weaponInfo after the next save
    };
    // In the case with the inserted weapon, X stands third in the catalog, where the stored list
    // has C. Matching by name gives C its stored true and leaves X its authored false; the save
    // then keeps A, B, C and appends X. Matching by index would have given C's flag to X. In the
    // last case Old is in no catalog slot, yet its entry stays with its flag.
    const std::vector<Case> cases = {
        {"duplicate names: a load takes the later entry, a save sets both",
         {{"Knife", true}, {"Axe", false}},
         R"([{"weaponName":"Knife","isAvalable":true},{"weaponName":"Axe","isAvalable":false},{"weaponName":"Axe","isAvalable":true}])",
         {true, true},
         {{"Knife", true}, {"Axe", true}, {"Axe", true}}},
        {"catalog grown at the end: new weapons keep their authored flags, then are appended",
         {{"Knife", true}, {"Axe", false}, {"Star", true}, {"Bow", false}},
         R"([{"weaponName":"Knife","isAvalable":true},{"weaponName":"Axe","isAvalable":true}])",
         {true, true, true, false},
         {{"Knife", true}, {"Axe", true}, {"Star", true}, {"Bow", false}}},
        {"weapon inserted in the middle: it gets an entry at the end, no weapon is listed twice",
         {{"A", true}, {"B", false}, {"X", false}, {"C", false}},
         R"([{"weaponName":"A","isAvalable":true},{"weaponName":"B","isAvalable":false},{"weaponName":"C","isAvalable":true}])",
         {true, false, false, true},
         {{"A", true}, {"B", false}, {"C", true}, {"X", false}}},
        {"an empty slot gets no entry, and the weapons after it are listed once",
         {{"Knife", true}, {"", false}, {"Star", false}},
         R"([{"weaponName":"Knife","isAvalable":true},{"weaponName":"Old","isAvalable":true}])",
         {true, false, false},
         {{"Knife", true}, {"Old", true}, {"Star", false}}},
    };
    for (const Case& c : cases) {
        ScreensOptions options;
        options.catalog = c.catalog;
        // Every case saves Knife as the equipped weapon, although the catalog of A, B, X and C has
        // no weapon of that name, so that case also loads with an equipped name that matches
        // nothing.
        options.storedDocument =
            std::string(R"({"playerInfo":{"currentWeaponName":"Knife"},"weaponInfo":)") +
            c.savedWeapons + "}";
        ScreensWorld world(options);
        world.Frames(1);
        for (std::size_t i = 0; i < c.loaded.size(); ++i) {
            // An empty catalog slot has a null weapon here; the test for it comes first so that it
            // is not dereferenced, and it counts as false.
            const bool flag = world.weapons[i] && world.weapons[i]->isAvalable;
            EXPECT_EQ(flag, c.loaded[i]) << c.name << ": catalog weapon " << i;
        }
        world.Save().UpdateSavedData();
        EXPECT_EQ(SavedWeapons(world.Stored()), c.saved) << c.name;
        // The second save guards against appending again: in the grown catalog, Star and Bow would
        // otherwise turn four entries into six.
        world.Save().UpdateSavedData();
        EXPECT_EQ(SavedWeapons(world.Stored()), c.saved)
            << c.name << ": saving again changes nothing";
    }
}

// One unknown member sits inside playerInfo and another, an array, at the top level. Neither they
// nor the missing preferences may be logged as an error, since that would treat a usable document
// as a broken one.
TEST(SaveManager, MissingMembersReadAsANewDocumentAndUnknownOnesAreIgnored) {
    ScreensOptions options;
    options.storedDocument =
        R"({"playerInfo":{"money":5,"currentWeaponName":"Knife","bonus":3},"extra":[1]})";
    ScreensWorld world(options);
    world.Frames(1);
    EXPECT_EQ(world.player->currentMoney, 5);
    EXPECT_TRUE(world.Prefs().sound.current);
    EXPECT_TRUE(world.Prefs().vibro.current);
    EXPECT_TRUE(world.engine.GetLog().ErrorLines().empty());
}

// Through the file store: a value of another kind (as a hand edit or another program leaves it)
// is kept with its own kind and bytes, not as the text of what an integer reader makes of it.
TEST(SaveManager, AnUnreadableDocumentIsKeptUnderAnotherKeyAndTheGameStartsAfresh) {
    // The last field is the beginning of the reason that the log gives in parentheses; for a value
    // that is not text it names the kind that was found.
    struct Case {
        const char* name;
        engine::RawValue stored;
        const char* why;
    };
    // The cases cover text that fails to parse, text of the wrong shape and values that are not
    // text at all. The shifted integer does not fit in 32 bits, so a copy made through a narrower
    // type would differ. The blob is built with an explicit length of 8 because it contains a zero
    // byte, at which a plain C string would end.
    const std::vector<Case> cases = {
        {"not JSON", std::string("{\"playerInfo\":{\"money\":"), "GameData"},
        {"not an object", std::string("[1,2]"), "GameData"},
        {"a member of the wrong kind", std::string(R"({"playerInfo":{"money":"lots"}})"),
         "GameData"},
        {"an integer value", std::int64_t{42}, "an integer value, expected JSON text"},
        {"a 64-bit integer", std::int64_t{1} << 40, "an integer value, expected JSON text"},
        {"a real", 2.5, "a real value, expected JSON text"},
        {"a blob", engine::StoredBytes{std::string("{\"play\0\xfe", 8)},
         "a blob value, expected JSON text"},
        // Read without building the tree, so it is set aside like any other unreadable text.
        {"nested 200,000 deep", DeepArrays(200000), "GameData"},
        {"longer than a stored document may be", LongDocument(), "GameData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        // Declaration order matters: the world is destroyed before the store it borrows, and the
        // store before the directory that holds its file.
        engine::StoreOpenResult disk = engine::SqliteKeyValueStore::Open(directory.path, {});
        ASSERT_TRUE(disk.store) << disk.error;
        ASSERT_TRUE(disk.store->SetRaw("GameData", c.stored));
        ScreensOptions options;
        options.sharedStore = disk.store.get();
        options.money = 10;
        ScreensWorld world(options);
        world.Frames(1);
        EXPECT_TRUE(world.engine.GetLog().HasErrorContaining(
            std::string("GameData: the stored document is not readable (") + c.why));
        EXPECT_EQ(world.player->currentMoney, 10) << "the authored progress, as on a first launch";
        // The document's own key holds fresh progress again, so the game can go on saving while
        // the old value rests under another key.
        EXPECT_NE(world.Stored().find(R"("money":10)"), std::string::npos);
        // The value is kept once, under a time-stamped key, as it was.
        int keptCopies = 0;
        // The key contains the time, so the test cannot know it beforehand and cuts it out of the
        // log line, from its fixed prefix up to the closing quote.
        for (const std::string& line : world.engine.GetLog().ErrorLines()) {
            const auto at = line.find("GameData.unreadable-");
            if (at == std::string::npos) continue;
            const std::string key = line.substr(at, line.find('"', at) - at);
            // Raw values are compared, so the kind has to match as well as the content: the
            // integer 42 kept as the text "42" would fail.
            EXPECT_EQ(disk.store->GetRaw(key), std::optional<engine::RawValue>(c.stored));
            ++keptCopies;
        }
        // Zero would mean that the value was lost or its key not logged; more than one, that it
        // was set aside repeatedly.
        EXPECT_EQ(keptCopies, 1);
    }
}

// The first reset comes before any frame, while the store has no document, and must not quit. The
// frame after it saves one, so the second reset has something to delete.
TEST(SaveManager, ResetProgressDeletesOnlyTheDocumentAndQuitsWhenThereIsOne) {
    ScreensWorld world;
    world.Save().ResetProgress();
    EXPECT_FALSE(world.engine.GetApplication().IsQuitRequested())
        << "nothing stored: nothing to reset";
    world.Frames(1);
    // A value under another key stands in the same store, to show that the reset removes one key
    // and does not clear everything.
    world.store->SetInteger("gamesPlayedSaveName", 4);
    world.Save().ResetProgress();
    EXPECT_FALSE(world.store->HasKey("GameData"));
    EXPECT_EQ(world.store->GetInteger("gamesPlayedSaveName", 0), 4);
    EXPECT_TRUE(world.engine.GetApplication().IsQuitRequested());
}

} // namespace
} // namespace game::testing
