// The social SDK of real runs on a desktop: initialisation completes on the next pump; app
// activations and events are counted and logged. It never covers the game.
#pragma once

#include "sdk/core/sdk_log.h"
#include "sdk/social/social_sdk.h"

#include <string>
#include <vector>

namespace sdk {

class LocalSocialSdk final : public SocialSdk {
public:
    explicit LocalSocialSdk(LogSink log) : log(std::move(log)) {}

    void Initialise(std::function<void()> onInitialised,
                    std::function<void(bool gameShown)> onGameVisibility) override;
    [[nodiscard]] bool IsInitialised() const override { return initialised; }
    /// Counted once initialised; before that it is an error, logged and dropped.
    void ActivateApp() override;
    void LogAppEvent(std::string_view eventName) override;
    void Pump(double realSecondsElapsed) override;

    [[nodiscard]] int ActivationCount() const noexcept { return activationCount; }
    [[nodiscard]] const std::vector<std::string>& AppEvents() const noexcept { return appEvents; }

private:
    void Log(LogLevel level, const std::string& line) const;

    LogSink log;
    std::function<void()> pendingCompletion;
    std::function<void(bool)> visibilityCallback; // kept for the SDK's own screens; none here
    bool initialisePending = false;
    bool initialised = false;
    int activationCount = 0;
    std::vector<std::string> appEvents;
};

} // namespace sdk
