// The social SDK as the game uses it: initialisation with a completion and a hide/show callback,
// app activation and app events. Callbacks run on the main thread, from Pump.
#pragma once

#include <functional>
#include <string_view>

namespace sdk {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    /// Starts the SDK. `onInitialised` runs once initialisation completes; `onGameVisibility`
    /// runs with false when the SDK covers the game with its own screens and true when it
    /// uncovers it. Either may be empty.
    virtual void Initialise(std::function<void()> onInitialised,
                            std::function<void(bool gameShown)> onGameVisibility) = 0;
    [[nodiscard]] virtual bool IsInitialised() const = 0;
    /// Reports that the app has come to the foreground.
    virtual void ActivateApp() = 0;
    /// Logs an app event by name, without a value or parameters.
    virtual void LogAppEvent(std::string_view eventName) = 0;

    /// Advances the SDK by real seconds and runs the callbacks that are due.
    virtual void Pump(double realSecondsElapsed) = 0;
};

} // namespace sdk
