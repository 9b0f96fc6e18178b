// The social SDK of unit tests: records the game's calls; the test completes initialisation and
// hides or shows the game itself.
#pragma once

#include "sdk/social/social_sdk.h"

#include <string>
#include <vector>

namespace sdk {

class ScriptedSocialSdk final : public SocialSdk {
public:
    // SocialSdk
    void Initialise(std::function<void()> onInitialised,
                    std::function<void(bool gameShown)> onGameVisibility) override {
        ++initialiseCount;
        completion = std::move(onInitialised);
        visibility = std::move(onGameVisibility);
    }
    [[nodiscard]] bool IsInitialised() const override { return initialised; }
    void ActivateApp() override { ++activationCount; }
    void LogAppEvent(std::string_view eventName) override { appEvents.emplace_back(eventName); }
    void Pump(double) override {}

    // what the game did
    [[nodiscard]] int InitialiseCount() const noexcept { return initialiseCount; }
    [[nodiscard]] int ActivationCount() const noexcept { return activationCount; }
    [[nodiscard]] const std::vector<std::string>& AppEvents() const noexcept { return appEvents; }

    // what the test makes the SDK do
    /// Marks the SDK initialised (or not) without running any callback.
    void SetInitialised(bool isInitialised) noexcept { initialised = isInitialised; }
    /// Completes the pending initialisation: initialised, then the completion callback.
    void FireInitialised() {
        initialised = true;
        if (const auto callback = completion) callback();
    }
    /// Covers (false) or uncovers (true) the game.
    void FireGameVisibility(bool gameShown) {
        if (const auto callback = visibility) callback(gameShown);
    }

private:
    std::function<void()> completion;
    std::function<void(bool)> visibility;
    bool initialised = false;
    int initialiseCount = 0;
    int activationCount = 0;
    std::vector<std::string> appEvents;
};

} // namespace sdk
