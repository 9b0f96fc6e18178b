#pragma once
// Starts the platform's social SDK when the game starts and reports the app's activation to it;
// while the SDK covers the game with its own screens, game time stands still.

#include "engine/core/engine.h"

#include <string_view>

namespace game {

class SocialSdkStarter final : public engine::Behaviour {
public:
    /// Reports the activation at once when the SDK is already initialised; otherwise starts it,
    /// and reports the activation when initialisation completes.
    void Initialize();
    /// Logs an app event by name, without a value or parameters.
    void AppEvent(std::string_view eventParam);

    // --- hooks ---
    void WhenCreated() override;
};

} // namespace game
