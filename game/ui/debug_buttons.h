#pragma once
// The developer panel: test buttons to log a line, wipe every stored value and quit, and sign
// in to the platform's social service. Off unless placed and shown; not part of the game flow.

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/button.h"

namespace game {

class DebugButtons final : public engine::Behaviour {
public:
    // --- authored ---
    engine::Ref<engine::Button> notifyButton;
    engine::Ref<engine::Button> clearPrefsAndQuit;
    engine::Ref<engine::Button> socialLoginBtn;
    engine::Ref<engine::Button> unlockAchievementBtn;
    engine::Ref<engine::Button> toggleAdButton;
    engine::Ref<engine::Button> socialSdkLoginBtn;
    bool dontDestroyOnLoad = true; ///< keep the panel across scene loads

    // --- operations ---
    /// Logs "Notify clicked".
    void Notify();
    /// Deletes every key of the store (the save and every counter), then quits.
    void ClearPrefsAndQuit();
    /// Asks for a social sign-in; logs "Auth result: True" or "Auth result: False".
    void SocialLoginBtn();
    void UnlockAchievement();
    void ToggleAds();
    void SocialSdkLogin();

    // --- hooks ---
    void WhenCreated() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
