// The advert mediation SDK as the game's adapter sees it: key, initialisation, and per format
// (interstitial, rewarded) load, ready and show, with their events delivered on the main thread.
#pragma once

#include <functional>
#include <string_view>

namespace sdk {

enum class AdFormat {
    Interstitial, ///< full-screen advert between levels
    Rewarded,     ///< advert watched for a reward
};

/// Error codes carried by the load-failed and failed-to-display events.
namespace AdErrorCode {
inline constexpr int NoFill = 204;        ///< the network had no advert for this request
inline constexpr int NotInitialised = -1; ///< load before the initialised event
inline constexpr int UnknownAdUnit = -2;  ///< the unit id is not this format's configured unit
inline constexpr int NotReady = -3;       ///< show without a loaded advert (or while one shows)
inline constexpr int DisplayFailed = -4;  ///< the advert could not be presented
} // namespace AdErrorCode

/// The handlers of one format's events; an empty handler drops its event. Rewarded adverts raise
/// every event; interstitials never raise rewardReceived.
struct AdFormatHandlers {
    std::function<void()> loaded = {};
    std::function<void(int errorCode)> loadFailed = {};
    std::function<void()> displayed = {};
    std::function<void(int errorCode)> displayFailed = {};
    std::function<void()> clicked = {};
    std::function<void()> hidden = {}; ///< the advert was closed (after the reward, if any)
    std::function<void()> rewardReceived = {};
};

/// Advert mediation SDK. Every operation runs on the main thread and never calls a handler
/// directly: events are queued and delivered by the next Pump, which the engine's frame calls.
/// Handlers are one slot per event: setting handlers replaces the earlier ones (set empty handlers
/// before the subscriber goes away).
class AdMediation {
public:
    virtual ~AdMediation() = default;

    // set-up
    /// The publisher's SDK key; must be set before Initialise.
    virtual void SetSdkKey(std::string_view sdkKey) = 0;
    /// Starts the SDK; the initialised event follows once.
    virtual void Initialise() = 0;
    /// True once the initialised event has been delivered.
    [[nodiscard]] virtual bool IsInitialised() const = 0;

    // events
    virtual void SetInitialisedHandler(std::function<void()> handler) = 0;
    virtual void SetFormatHandlers(AdFormat format, AdFormatHandlers handlers) = 0;

    // adverts
    /// Requests an advert for the unit; loaded or load failed follows.
    virtual void Load(AdFormat format, std::string_view adUnitId) = 0;
    /// True only when a loaded advert of the unit can be shown now.
    [[nodiscard]] virtual bool IsReady(AdFormat format, std::string_view adUnitId) const = 0;
    /// Shows the loaded advert: displayed ... hidden, or failed to display.
    virtual void Show(AdFormat format, std::string_view adUnitId) = 0;

    // frame
    /// Advances the SDK's clocks by real (unscaled) seconds and delivers the queued events.
    /// Events raised by handlers during delivery wait for the next call.
    virtual void Pump(double realSecondsElapsed) = 0;
};

/// "interstitial" or "rewarded", for messages.
[[nodiscard]] constexpr std::string_view AdFormatName(AdFormat format) noexcept {
    return format == AdFormat::Interstitial ? "interstitial" : "rewarded";
}

} // namespace sdk
