// The preferences screen: its start, the three switches, what each one changes and what a
// restart brings back.
#include "tests/game/ui/screens_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

// Sound and vibration hold opposite values, so a test that mixed the two switches up would fail.
// Money, weapons and other members are left out, and a missing member reads as its default.
const char* const VibrationOff =
    R"({"playerInfo":{"currentWeaponName":"Knife"},"preferences":{"sound":true,"vibro":false}})";

// The order of checks matters: the document already says vibration is off, yet haptics stay
// enabled until the first frame runs the screen's start. The write count is exact, so both a
// skipped save and an extra one fail here.
TEST(Preferences, TheScreensStartRedrawsEverySwitchAndSavesThreeTimes) {
    ScreensOptions options;
    options.storedDocument = VibrationOff;
    ScreensWorld world(options);
    EXPECT_TRUE(world.Haptics().IsEnabled()) << "until the screen's start, the package's default";
    world.Frames(1);
    EXPECT_EQ(world.store->writes, 3);
    PreferencesManager& prefs = world.Prefs();
    EXPECT_FALSE(prefs.vibro.current);
    // A switch shows one set of images for on and another for off. Vibration, stored as false, and
    // sound, stored as true, cover both directions.
    EXPECT_FALSE(prefs.vibro.on.front()->IsEnabled());
    for (const auto& image : prefs.vibro.off)
        EXPECT_TRUE(image->IsEnabled());
    EXPECT_TRUE(prefs.sound.on.front()->IsEnabled());
    EXPECT_FALSE(prefs.sound.off.front()->IsEnabled());
    EXPECT_FALSE(world.Haptics().IsEnabled());
}

TEST(Preferences, TheVibrationSwitchGatesTheImpactPulses) {
    ScreensOptions options;
    options.storedDocument = VibrationOff;
    ScreensWorld world(options);
    world.Frames(1);
    world.Haptics().PulseMediumImpact();
    // PulseCount counts the pulses let through, not the requests: the three requests in this test
    // give 0, 0 and then 1.
    EXPECT_EQ(world.Haptics().PulseCount(), 0);

    world.Prefs().Music(); // music off and on leaves vibration alone
    world.Prefs().Music();
    world.Haptics().PulseMediumImpact();
    EXPECT_EQ(world.Haptics().PulseCount(), 0);

    world.Prefs().Vibro();
    world.Haptics().PulseMediumImpact();
    EXPECT_EQ(world.Haptics().PulseCount(), 1);
    // No frame runs between the switch and this look at the store, so Vibro() itself has to save.
    EXPECT_NE(world.Stored().find(R"("vibro":true)"), std::string::npos);
}

TEST(Preferences, SoundIsSavedAtOnceAndMusicStopsAndPlaysAgain) {
    ScreensWorld world;
    world.Frames(2);
    PreferencesManager& prefs = world.Prefs();
    ASSERT_TRUE(prefs.ambientSound->IsPlaying()) << "the background music plays from the start";

    prefs.Sound();
    // The save data in memory and the stored text are checked separately, because updating the
    // first does not prove that the second was written.
    EXPECT_FALSE(world.Save().saveData.preferences.sound);
    EXPECT_NE(world.Stored().find(R"("sound":false)"), std::string::npos);

    prefs.Music();
    EXPECT_FALSE(prefs.ambientSound->IsPlaying());
    prefs.Music();
    EXPECT_TRUE(prefs.music.current);
    EXPECT_TRUE(prefs.ambientSound->IsPlaying()) << "switching music on again plays it";
    world.Frames(60);
    EXPECT_TRUE(prefs.ambientSound->IsPlaying()) << "and it goes on";
}

TEST(Preferences, SoundAndVibrationComeBackAfterARestartAndMusicInItsAuthoredState) {
    // The store is declared before both worlds because they only borrow it through a pointer; it
    // has to outlive them and carry the document from one run to the next.
    engine::MemoryKeyValueStore disk;
    ScreensOptions options;
    options.sharedStore = &disk;
    {
        // The inner scope ends the first run completely before the second one starts on the same
        // store.
        ScreensWorld first(options);
        first.Frames(1);
        first.Prefs().Sound();
        first.Prefs().Vibro();
        first.Prefs().Music();
    }
    ScreensWorld second(options);
    second.Frames(1);
    EXPECT_FALSE(second.Prefs().sound.current);
    EXPECT_FALSE(second.Prefs().vibro.current);
    // Music was switched off in the first run but is on again here: the saved preferences have
    // members for sound and vibration only.
    EXPECT_TRUE(second.Prefs().music.current);
    EXPECT_FALSE(second.Haptics().IsEnabled());
}

TEST(Preferences, TheLoadComesFirstWhicheverStartStepRunsFirst) {
    // The preferences screen placed before the save in the scene: its start still finds the
    // stored switches, and the stored progress is not overwritten by the authored one.
    ScreensOptions options;
    options.storedDocument =
        R"({"playerInfo":{"money":900,"currentWeaponName":"Knife"},"preferences":{"sound":false,"vibro":false}})";
    ScreensWorld world(options);
    // Deactivating the save object before the first frame holds its start back, so the screen's
    // start runs alone in that frame.
    world.saveObject->SetActive(false); // the save's start comes after the screen's
    world.Frames(1);
    world.saveObject->SetActive(true);
    world.Frames(1);
    // Had the screen's start saved before loading, the authored money would have replaced 900 in
    // the store, and the save's later start would have loaded that. The player and the stored text
    // are therefore both checked.
    EXPECT_EQ(world.player->currentMoney, 900);
    EXPECT_FALSE(world.Prefs().sound.current);
    EXPECT_NE(world.Stored().find(R"("money":900)"), std::string::npos);
    EXPECT_FALSE(world.Haptics().IsEnabled());
}

} // namespace
} // namespace game::testing
