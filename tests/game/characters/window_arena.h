/*
 * Builds the window's scene tree in code on top of the arena and assigns the references the window
 * works with, so that tests can drive the real rescue flow. A test first reports the adverts as
 * loaded, then causes a fatal hit, and then either taps the decline button or calls Rescue. Advert
 * results come from a scripted mediation that the test fires by hand, so nothing happens on the
 * advert side until an event is sent. The arena then runs a few frames to let the game react.
 */
#pragma once
// The character arena with a real second-chance window and advert manager, for the fatal hits of
// hostages and the player's character.

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/ads/ads_manager.h"
#include "game/ads/home_screen.h"
#include "game/ads/second_chance.h"
#include "sdk/ads/scripted_ad_mediation.h"
#include "tests/game/ads/rewarded_window_fixture.h"
#include "tests/game/characters/arena_fixture.h"

namespace game::testing {

/// The arena with a real second-chance window and advert manager.
struct WindowArena : Arena {
    // These three point into objects owned by the arena's engine, so they must not be used after
    // those objects are destroyed.
    SecondChance* window = nullptr;
    engine::Button* decline = nullptr;
    engine::Button* proceed = nullptr;

    WindowArena() {
        engine::SceneObject& adverts = engine.CreateObject("Adverts");
        adverts.AddBehaviour<HomeScreen>();
        adverts.AddBehaviour<AdsManager>();
        engine::SceneObject& root = engine.CreateObject("SecondChance");
        window = &root.AddBehaviour<SecondChance>();
        engine::SceneObject& lose = engine.CreateObject("Window", &root);
        lose.AddBehaviour<engine::CanvasGroup>();
        engine::SceneObject& chance = engine.CreateObject("Chance", &lose);
        window->counterText =
            engine.CreateObject("Counter", &chance).AddBehaviour<engine::TextLabel>();
        window->roundImage = engine.CreateObject("Timer", &chance).AddBehaviour<engine::Image>();
        decline = &engine.CreateObject("Decline", &chance).AddBehaviour<engine::Button>();
        proceed = &engine.CreateObject("Continue", &chance).AddBehaviour<engine::Button>();
        window->loseParentWindow = lose;
        window->secondChanceObj = chance;
        window->failedObj = engine.CreateObject("Failed", &lose);
        window->closeButton = *decline;
        window->continueButton = *proceed;
        // Hidden last, once everything is wired, so the window starts closed.
        lose.SetActive(false);
    }
    sdk::ScriptedAdMediation& Ads() {
        // The cast to a reference throws std::bad_cast if the arena's services hold another kind
        // of mediation, so a wrong set-up shows at once.
        return dynamic_cast<sdk::ScriptedAdMediation&>(services.Ads());
    }
    /// The adverts ready, as after their first loads.
    void LoadAdverts() {
        // Initialisation is reported before the loads, the order in which a real advert service
        // would.
        Ads().FireInitialised();
        Ads().FireLoaded(sdk::AdFormat::Rewarded);
        Ads().FireLoaded(sdk::AdFormat::Interstitial);
        Frames(2);
    }
    // Needs the adverts loaded and the window open. The reward is reported before the advert is
    // hidden, so it is already earned when the advert closes.
    void Rescue() {
        Tap(*proceed);
        Ads().FireRewardReceived(sdk::AdFormat::Rewarded);
        Ads().FireHidden(sdk::AdFormat::Rewarded);
        Frames(2);
    }
};

} // namespace game::testing
