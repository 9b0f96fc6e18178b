// Local social SDK.
#include "sdk/social/local_social_sdk.h"

namespace sdk {

void LocalSocialSdk::Log(LogLevel level, const std::string& line) const {
    // An empty sink drops the line.
    if (log) log(level, line);
}

void LocalSocialSdk::Initialise(std::function<void()> onInitialised,
                                std::function<void(bool gameShown)> onGameVisibility) {
    // A second call before the next Pump replaces both callbacks, so the first completion never
    // runs.
    pendingCompletion = std::move(onInitialised);
    visibilityCallback = std::move(onGameVisibility);
    initialisePending = true;
}

void LocalSocialSdk::ActivateApp() {
    if (!initialised) {
        Log(LogLevel::Error, "social: app activation before initialisation dropped");
        return;
    }
    ++activationCount;
    Log(LogLevel::Info, "social: app activated");
}

void LocalSocialSdk::LogAppEvent(std::string_view eventName) {
    // Recorded even before initialisation, unlike activations.
    appEvents.emplace_back(eventName);
    Log(LogLevel::Info, "social: app event \"" + std::string(eventName) + "\"");
}

void LocalSocialSdk::Pump(double) {
    if (!initialisePending) return;
    // Cleared before the completion runs, so an Initialise made inside it stays pending for the
    // next Pump.
    initialisePending = false;
    // Set before the completion, which can then call ActivateApp and be counted.
    initialised = true;
    Log(LogLevel::Info, "social: initialised");
    // Moved out first: the completion may call Initialise again.
    const std::function<void()> completion = std::move(pendingCompletion);
    // A moved-from std::function has an unspecified value.
    pendingCompletion = nullptr;
    if (completion) completion();
}

} // namespace sdk
