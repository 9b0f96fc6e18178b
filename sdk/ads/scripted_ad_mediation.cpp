// Scripted advert SDK.
#include "sdk/ads/scripted_ad_mediation.h"

#include <algorithm>

namespace sdk {

namespace {
// Records the game's requests in calls and leaves every outcome to the test, which triggers
// handlers through the Fire methods. The ready flags link the two sides: FireLoaded sets one, Show
// and FireLoadFailed clear it, and IsReady reports it. Load and Show raise no events, so a test
// must fire each one in the order it wants to exercise. Handlers and flags are indexed by the
// format's value.
[[nodiscard]] std::size_t Index(AdFormat format) noexcept {
    return static_cast<std::size_t>(format);
}
} // namespace

void ScriptedAdMediation::SetSdkKey(std::string_view sdkKey) {
    calls.push_back({AdCallKind::SetSdkKey, std::nullopt, std::string(sdkKey)});
}

void ScriptedAdMediation::Initialise() {
    calls.push_back({AdCallKind::Initialise, std::nullopt, {}});
}

void ScriptedAdMediation::SetInitialisedHandler(std::function<void()> handler) {
    initialisedHandler = std::move(handler);
}

void ScriptedAdMediation::SetFormatHandlers(AdFormat format, AdFormatHandlers formatHandlers) {
    handlers[Index(format)] = std::move(formatHandlers);
}

void ScriptedAdMediation::Load(AdFormat format, std::string_view adUnitId) {
    calls.push_back({AdCallKind::Load, format, std::string(adUnitId)});
}

bool ScriptedAdMediation::IsReady(AdFormat format, std::string_view) const {
    // The unit id is ignored, and so is whether FireInitialised has been called.
    return ready[Index(format)];
}

void ScriptedAdMediation::Show(AdFormat format, std::string_view adUnitId) {
    calls.push_back({AdCallKind::Show, format, std::string(adUnitId)});
    // Cleared even if nothing was ready; the call is recorded either way.
    ready[Index(format)] = false;
}

int ScriptedAdMediation::CountOf(AdCallKind kind, AdFormat format) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const AdCall& call) {
        // SetSdkKey and Initialise are recorded without a format, so counting them gives 0 for
        // either format.
        return call.kind == kind && call.format == format;
    }));
}

AdFormatHandlers ScriptedAdMediation::HandlersOf(AdFormat format) const {
    return handlers[Index(format)]; // a copy: the handler may replace the handlers
}

void ScriptedAdMediation::FireInitialised() {
    initialised = true;
    // Runs a copy, so the handler may install another one while it runs.
    if (const auto handler = initialisedHandler) handler();
}

void ScriptedAdMediation::FireLoaded(AdFormat format) {
    // Set before the handler, so a handler that checks IsReady or calls Show sees the loaded unit.
    ready[Index(format)] = true;
    if (const auto handler = HandlersOf(format).loaded) handler();
}

void ScriptedAdMediation::FireLoadFailed(AdFormat format, int errorCode) {
    ready[Index(format)] = false;
    if (const auto handler = HandlersOf(format).loadFailed) handler(errorCode);
}

void ScriptedAdMediation::FireDisplayed(AdFormat format) {
    if (const auto handler = HandlersOf(format).displayed) handler();
}

void ScriptedAdMediation::FireDisplayFailed(AdFormat format, int errorCode) {
    if (const auto handler = HandlersOf(format).displayFailed) handler(errorCode);
}

void ScriptedAdMediation::FireClicked(AdFormat format) {
    if (const auto handler = HandlersOf(format).clicked) handler();
}

void ScriptedAdMediation::FireHidden(AdFormat format) {
    if (const auto handler = HandlersOf(format).hidden) handler();
}

void ScriptedAdMediation::FireRewardReceived(AdFormat format) {
    if (const auto handler = HandlersOf(format).rewardReceived) handler();
}

void ScriptedAdMediation::SetReady(AdFormat format, bool isReady) noexcept {
    // Changes the flag without calling a handler.
    ready[Index(format)] = isReady;
}

} // namespace sdk
