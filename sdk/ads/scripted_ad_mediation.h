// The advert SDK of unit tests: records what the game asked for, and the test raises each event
// itself. Nothing happens on its own.
#pragma once

#include "sdk/ads/ad_mediation.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class AdCallKind { SetSdkKey, Initialise, Load, Show };

/// One recorded call: `format` for Load and Show, `argument` the key or the unit id.
struct AdCall {
    AdCallKind kind = AdCallKind::Initialise;
    std::optional<AdFormat> format;
    std::string argument;

    bool operator==(const AdCall&) const = default;
};

/// AdMediation driven by the test. Fire* calls deliver their event at once (the test runs on the
/// main thread); Pump only adds up the seconds pumped. A unit is ready after FireLoaded (or
/// SetReady) until it is shown.
class ScriptedAdMediation final : public AdMediation {
public:
    // AdMediation
    void SetSdkKey(std::string_view sdkKey) override;
    void Initialise() override;
    [[nodiscard]] bool IsInitialised() const override { return initialised; }
    void SetInitialisedHandler(std::function<void()> handler) override;
    void SetFormatHandlers(AdFormat format, AdFormatHandlers handlers) override;
    void Load(AdFormat format, std::string_view adUnitId) override;
    [[nodiscard]] bool IsReady(AdFormat format, std::string_view adUnitId) const override;
    void Show(AdFormat format, std::string_view adUnitId) override;
    void Pump(double realSecondsElapsed) override { pumpedSeconds += realSecondsElapsed; }

    // what the game did
    [[nodiscard]] const std::vector<AdCall>& Calls() const noexcept { return calls; }
    /// How many Load (or Show) calls of `format` were made.
    [[nodiscard]] int CountOf(AdCallKind kind, AdFormat format) const;
    void ClearCalls() noexcept { calls.clear(); }
    [[nodiscard]] double PumpedSeconds() const noexcept { return pumpedSeconds; }

    // what the test makes the SDK do
    void FireInitialised();
    void FireLoaded(AdFormat format);
    void FireLoadFailed(AdFormat format, int errorCode);
    void FireDisplayed(AdFormat format);
    void FireDisplayFailed(AdFormat format, int errorCode);
    void FireClicked(AdFormat format);
    void FireHidden(AdFormat format);
    void FireRewardReceived(AdFormat format);
    void SetReady(AdFormat format, bool ready) noexcept;

private:
    [[nodiscard]] AdFormatHandlers HandlersOf(AdFormat format) const;

    std::vector<AdCall> calls;
    std::array<AdFormatHandlers, 2> handlers;
    std::array<bool, 2> ready{};
    std::function<void()> initialisedHandler;
    bool initialised = false;
    double pumpedSeconds = 0.0;
};

} // namespace sdk
