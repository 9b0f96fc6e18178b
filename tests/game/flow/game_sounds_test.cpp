// The shipped game's sounds as the recording back end hears them: each event has its own sound,
// the sound switch silences the effects and leaves the music alone, the music switch stops it,
// and the music is ducked while the second-chance window is up and no longer after it.
#include "engine/audio/audio_module.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/storage/storage.h"
#include "engine/ui/button.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/second_chance.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/preferences_manager.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game::testing {
namespace {

engine::SilentAudioBackend& Heard(ShippedGame& game) {
    return *game.engine.Module<engine::AudioModule>().Silent();
}

TEST(GameSounds, AWonLevelSoundsEachEventAndTheSoundSwitchSilencesOnlyTheEffects) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    engine::SilentAudioBackend& heard = Heard(game);
    PreferencesManager& prefs = *UIController::instance->prefsMenu;
    ASSERT_TRUE(prefs.ambientSound->IsPlaying());
    heard.ClearEvents();

    UIController::instance->mainMenu->StartGame();
    ASSERT_TRUE(game.Play(
        [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0));
    const int kills = GameplayAnalytics::Instance(game.engine).enemiesKilledOnLevel;
    ASSERT_GT(kills, 0);
    EXPECT_EQ(heard.PlayCount("crunch"), kills) << "one kill sound per enemy killed";
    EXPECT_GE(heard.PlayCount("whoosh"), kills) << "a throw for each";
    EXPECT_EQ(heard.PlayCount("fanfare"), 1);
    EXPECT_EQ(heard.PlayCount("sting"), 0);
    EXPECT_EQ(heard.PlayCount("coin"), 0) << "the money comes after the call";
    game.RunUntil([] { return false; }, 0.6);
    EXPECT_EQ(heard.PlayCount("coin"), 1);

    engine::Button* next =
        UIController::instance->finishMenu->Object().FindBehaviourInChildren<engine::Button>();
    ASSERT_NE(next, nullptr);
    next->Click();
    EXPECT_EQ(heard.PlayCount("click"), 1);

    // Sound off: the next level's throws, kills, clicks and its end are silent; the music plays.
    ASSERT_TRUE(game.WaitForMainMenu());
    prefs.Sound();
    ASSERT_FALSE(prefs.sound.current);
    heard.ClearEvents();
    UIController::instance->mainMenu->StartGame();
    ASSERT_TRUE(game.Play(
        [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0));
    next = UIController::instance->finishMenu->Object().FindBehaviourInChildren<engine::Button>();
    ASSERT_NE(next, nullptr);
    next->Click();
    game.RunUntil([] { return false; }, 0.6);
    for (const char* effect : {"crunch", "whoosh", "thud", "fanfare", "coin", "click"})
        EXPECT_EQ(heard.PlayCount(effect), 0) << effect;
    EXPECT_TRUE(prefs.ambientSound->IsPlaying()) << "the sound switch leaves the music alone";

    prefs.Music();
    EXPECT_FALSE(prefs.ambientSound->IsPlaying()) << "the music switch stops it";
}

TEST(GameSounds, AHostageHitSoundsAndDucksTheMusicUntilTheLevelIsLeft) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    engine::SilentAudioBackend& heard = Heard(game);
    heard.ClearEvents();
    UIController::instance->mainMenu->StartGame();
    SecondChance* chance = SecondChance::Current();
    ASSERT_NE(chance, nullptr);
    ASSERT_TRUE(game.RunUntil(
        [&] {
            // Throws at a hostage until one lands (an enemy may stand in the way of the first).
            game.TapAHostageElseAnEnemy();
            return chance->loseParentWindow->ActiveInHierarchy();
        },
        120.0));
    EXPECT_EQ(heard.PlayCount("hostage"), 1);
    // (The first wave may have no hostage: kills before the hit are the bot's way to it.)
    const auto& events = heard.Events();
    const auto hit = std::find_if(events.begin(), events.end(), [](const engine::AudioEvent& e) {
        return e.clipName == "hostage";
    });
    EXPECT_TRUE(std::none_of(hit, events.end(), [](const engine::AudioEvent& e) {
        return e.clipName == "crunch";
    })) << "a hostage hit is not a kill";
    EXPECT_LT(heard.BusGain(engine::AudioBus::Music), 0.5f) << "ducked under the window";
    EXPECT_FLOAT_EQ(heard.BusGain(engine::AudioBus::Effects), 1.0f);

    chance->closeButton->Click();
    EXPECT_EQ(heard.PlayCount("click"), 1);
    ASSERT_TRUE(game.RunUntil(
        [] { return ShippedGame::Shown(UIController::instance->failedMenu.Get()); }, 10.0));
    EXPECT_EQ(heard.PlayCount("sting"), 1);
    EXPECT_EQ(heard.PlayCount("fanfare"), 0);

    UIController::instance->failedMenu->ReturnToMenu();
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_FLOAT_EQ(heard.BusGain(engine::AudioBus::Music), 1.0f)
        << "the music is back once the level is left";
}

// The roulette's light ticks at each step it moves and rings where it stops; the dynamite it
// gives goes off with a blast.
TEST(GameSounds, TheRouletteTicksAndStopsAndItsDynamiteBlasts) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    auto& ads =
        dynamic_cast<sdk::ScriptedAdMediation&>(game.engine.Module<sdk::PlatformServices>().Ads());
    ads.FireInitialised();
    ads.FireLoaded(sdk::AdFormat::Rewarded);
    game.engine.Module<engine::Storage>().Store().SetInteger(BonusByAds::bonusShowTries,
                                                             BonusByAds::SkippedOffers);
    UIController::instance->mainMenu->StartGame();
    ASSERT_TRUE(game.Play(
        [] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 180.0));
    UIController::instance->finishMenu->Next();
    BonusByAds* roulette = BonusByAds::Current();
    ASSERT_TRUE(roulette && roulette->IsOpen());
    // The roll draws first: make it stop on the dynamite.
    const int frames = static_cast<int>(roulette->activeFrames.size());
    const int id = static_cast<int>(BonusType::tnt) - 1;
    engine::Random& random = game.engine.GetRandom();
    for (engine::Random probe = random; probe.Range(0, frames) != id; probe = random)
        (void)random.Range(0, frames);
    engine::SilentAudioBackend& heard = Heard(game);
    heard.ClearEvents();
    roulette->launchButton->Click();
    ads.FireRewardReceived(sdk::AdFormat::Rewarded);
    ads.FireHidden(sdk::AdFormat::Rewarded);
    ASSERT_TRUE(game.RunUntil([] { return GameCore::instance->MovingToNextLevel(); }, 15.0));
    // Three laps over every frame and a last one up to the chosen: one tick a step but the last.
    EXPECT_EQ(heard.PlayCount("tick"), 3 * frames + id);
    EXPECT_EQ(heard.PlayCount("ding"), 1);
    const auto stop =
        std::find_if(heard.Events().begin(), heard.Events().end(),
                     [](const engine::AudioEvent& e) { return e.clipName == "ding"; });
    ASSERT_NE(stop, heard.Events().end());
    EXPECT_TRUE(std::none_of(stop, heard.Events().end(), [](const engine::AudioEvent& e) {
        return e.clipName == "tick";
    })) << "the stop comes last";

    ASSERT_TRUE(game.WaitForMainMenu());
    UIController::instance->mainMenu->StartGame();
    ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(0).allEnemiesKilled; }, 60.0));
    EXPECT_GE(heard.PlayCount("blast"), 1);
}

} // namespace
} // namespace game::testing
