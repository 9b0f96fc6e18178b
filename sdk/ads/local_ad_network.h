// The advert network of real runs on a desktop: fills and fails by its settings, with chance
// drawn from a seed, and presents adverts through an AdPresenter.
#pragma once

#include "sdk/ads/ad_mediation.h"
#include "sdk/ads/ad_presenter.h"
#include "sdk/ads/ad_settings.h"
#include "sdk/core/sdk_log.h"
#include "sdk/core/seeded_random.h"

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace sdk {

/// AdMediation with local adverts.
///
/// - Initialise succeeds when the key set before it is the settings' key; otherwise it logs an
///   error (with the key masked) and the initialised event never comes.
/// - A load of the format's configured unit answers after `loadDelaySeconds` of pumped time:
///   loaded with `fillProbability`, else load failed (AdErrorCode::NoFill). Other units fail
///   with UnknownAdUnit, loads before initialisation with NotInitialised. A load while one is
///   under way is merged into it; a load of a loaded unit answers loaded again.
/// - Show consumes the loaded advert. With `displayFailureProbability` it fails to display
///   (DisplayFailed); otherwise: displayed, then the presenter plays it; clicks raise clicked;
///   when it closes, reward received (rewarded, watched to the end) and then hidden.
///   Show without a ready advert fails to display with NotReady. One advert shows at a time.
class LocalAdNetwork final : public AdMediation {
public:
    /// `settings` must have passed ParseAdSettings. `presenter` must not be null.
    LocalAdNetwork(AdSettings settings, std::uint64_t seed, std::unique_ptr<AdPresenter> presenter,
                   LogSink log);

    // set-up
    void SetSdkKey(std::string_view sdkKey) override;
    void Initialise() override;
    [[nodiscard]] bool IsInitialised() const override { return initialised; }

    // events
    void SetInitialisedHandler(std::function<void()> handler) override;
    void SetFormatHandlers(AdFormat format, AdFormatHandlers handlers) override;

    // adverts
    void Load(AdFormat format, std::string_view adUnitId) override;
    [[nodiscard]] bool IsReady(AdFormat format, std::string_view adUnitId) const override;
    void Show(AdFormat format, std::string_view adUnitId) override;

    // frame
    void Pump(double realSecondsElapsed) override;

private:
    enum class EventKind {
        Initialised,
        Loaded,
        LoadFailed,
        Displayed,
        DisplayFailed,
        Clicked,
        Hidden,
        RewardReceived
    };
    struct PendingEvent {
        EventKind kind;
        AdFormat format;
        int errorCode;
    };
    enum class UnitState { Empty, Loading, Ready };
    struct Unit {
        std::string id;
        UnitState state = UnitState::Empty;
        double loadSecondsLeft = 0.0;
        AdFormatHandlers handlers;
    };

    [[nodiscard]] Unit& UnitOf(AdFormat format) noexcept;
    [[nodiscard]] const Unit& UnitOf(AdFormat format) const noexcept;
    void Raise(EventKind kind, AdFormat format, int errorCode = 0);
    void Deliver(const PendingEvent& event);
    void Log(LogLevel level, const std::string& line) const;

    LocalAdNetworkSettings behaviour;
    std::string configuredKey;       // secret-like: logged only masked
    std::string keyGiven;            // what SetSdkKey received
    std::array<Unit, 2> units;       // indexed by AdFormat
    std::optional<AdFormat> showing; // the format on screen, if any
    bool initialiseRequested = false;
    bool initialised = false;
    std::function<void()> initialisedHandler;
    std::deque<PendingEvent> pending;
    SeededRandom random;
    std::unique_ptr<AdPresenter> presenter;
    LogSink log;
};

} // namespace sdk
