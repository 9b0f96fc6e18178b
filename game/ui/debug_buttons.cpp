// The developer panel's buttons.
#include "game/ui/debug_buttons.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/storage.h"

namespace game {

void DebugButtons::WhenCreated() {
    if (dontDestroyOnLoad) GetEngine().KeepAcrossScenes(Object());
    const auto bind = [](const engine::Ref<engine::Button>& button, engine::Button::Listener call) {
        if (button.IsAlive()) button->AddClickListener(std::move(call));
    };
    bind(notifyButton, [this] { Notify(); });
    bind(clearPrefsAndQuit, [this] { ClearPrefsAndQuit(); });
    bind(socialLoginBtn, [this] { SocialLoginBtn(); });
    bind(unlockAchievementBtn, [this] { UnlockAchievement(); });
    bind(toggleAdButton, [this] { ToggleAds(); });
    bind(socialSdkLoginBtn, [this] { SocialSdkLogin(); });
}

void DebugButtons::Notify() {
    GetLog().Info("Notify clicked");
}

void DebugButtons::ClearPrefsAndQuit() {
    // Every key: the save and the other parts' counters alike; the next start is a first launch.
    // Drained before quitting: a store that writes in the background tells its failure only then.
    engine::KeyValueStore& store = GetEngine().Module<engine::Storage>().Store();
    if (!store.DeleteAll() || !store.Drain()) {
        // Quitting now would bring everything back at the next start, unannounced.
        GetLog().Error("DebugButtons: clearing the store failed (see the line before); nothing "
                       "was cleared and the game goes on");
        return;
    }
    GetEngine().GetApplication().Quit();
}

void DebugButtons::SocialLoginBtn() {
    // The answer comes in a later frame; the engine (and its log) outlives the panel.
    engine::Engine& engine = GetEngine();
    engine.GetApplication().SocialSignIn([&engine](bool success) {
        engine.GetLog().Info("Auth result: {}", success ? "True" : "False");
    });
}

void DebugButtons::UnlockAchievement() {}
void DebugButtons::ToggleAds() {}
void DebugButtons::SocialSdkLogin() {}

void DebugButtons::Fields(engine::FieldVisitor& v) {
    v.Field("notifyButton", notifyButton);
    v.Field("clearPrefsAndQuit", clearPrefsAndQuit);
    v.Field("socialLoginBtn", socialLoginBtn);
    v.Field("unlockAchievementBtn", unlockAchievementBtn);
    v.Field("toggleAdButton", toggleAdButton);
    v.Field("socialSdkLoginBtn", socialSdkLoginBtn);
    v.Field("dontDestroyOnLoad", dontDestroyOnLoad);
}

} // namespace game
