// Local advert network: load timers, fill and failure draws, presentation, event queue.
#include "sdk/ads/local_ad_network.h"

#include "engine/core/assert.h"
#include "sdk/core/secret_text.h"

#include <cmath>

namespace sdk {

// Simulates an advert network by keeping one Unit per format, which goes from Empty through
// Loading to Ready and back to Empty when shown. Public calls change that state and queue their
// outcomes through Raise, so no handler runs inside Load or Show. Pump does the rest in a fixed
// order: load timers first, then the advert on screen, then Deliver for the queued events, oldest
// first. Initialisation takes effect only when its event is delivered, so a Load issued before
// that Pump is answered with NotInitialised. Load fills and display failures share one random
// sequence, so changing the order of draws changes later outcomes.
LocalAdNetwork::LocalAdNetwork(AdSettings settings, std::uint64_t seed,
                               std::unique_ptr<AdPresenter> presenter, LogSink log)
    : behaviour(settings.localNetwork), configuredKey(std::move(settings.sdkKey)), random(seed),
      presenter(std::move(presenter)), log(std::move(log)) {
    // The parameter of the same name has been moved from by now, so only the member, reached
    // through this->, can be tested.
    ENGINE_ASSERT(
        this->presenter != nullptr,
        "LocalAdNetwork: no presenter; pass a HeadlessAdPresenter when there is no display");
    UnitOf(AdFormat::Interstitial).id = std::move(settings.interstitialAdUnitId);
    UnitOf(AdFormat::Rewarded).id = std::move(settings.rewardedAdUnitId);
}

LocalAdNetwork::Unit& LocalAdNetwork::UnitOf(AdFormat format) noexcept {
    // The enumerator's value is the index, without a bounds check, so another format needs a
    // larger units array.
    return units[static_cast<std::size_t>(format)];
}

const LocalAdNetwork::Unit& LocalAdNetwork::UnitOf(AdFormat format) const noexcept {
    return units[static_cast<std::size_t>(format)];
}

void LocalAdNetwork::Log(LogLevel level, const std::string& line) const {
    if (log) log(level, line);
}

void LocalAdNetwork::SetSdkKey(std::string_view sdkKey) {
    keyGiven = sdkKey;
}

void LocalAdNetwork::Initialise() {
    if (initialiseRequested) return; // the initialised event comes once
    // A refusal leaves initialiseRequested false, so a later call can still succeed once SetSdkKey
    // has been given the right key.
    if (keyGiven != configuredKey || !IsWellFormedSdkKey(keyGiven)) {
        Log(LogLevel::Error, "ads: initialisation refused: the SDK key " + MaskSecret(keyGiven) +
                                 " is not the configured key " + MaskSecret(configuredKey));
        return;
    }
    initialiseRequested = true;
    Log(LogLevel::Info, "ads: initialising with SDK key " + MaskSecret(keyGiven));
    // The format is only a filler here; Deliver returns for this kind before it looks up a unit.
    Raise(EventKind::Initialised, AdFormat::Interstitial);
}

void LocalAdNetwork::SetInitialisedHandler(std::function<void()> handler) {
    initialisedHandler = std::move(handler);
}

void LocalAdNetwork::SetFormatHandlers(AdFormat format, AdFormatHandlers handlers) {
    UnitOf(format).handlers = std::move(handlers);
}

void LocalAdNetwork::Load(AdFormat format, std::string_view adUnitId) {
    Unit& unit = UnitOf(format);
    if (!initialised) {
        Raise(EventKind::LoadFailed, format, AdErrorCode::NotInitialised);
        return;
    }
    // Checked before the state switch, so a wrong id neither starts a timer nor disturbs a load
    // under way.
    if (adUnitId != unit.id) {
        Log(LogLevel::Error, "ads: load of unknown " + std::string(AdFormatName(format)) +
                                 " unit \"" + std::string(adUnitId) + "\"");
        Raise(EventKind::LoadFailed, format, AdErrorCode::UnknownAdUnit);
        return;
    }
    switch (unit.state) {
    case UnitState::Loading:
        return; // the load under way answers for both
    case UnitState::Ready:
        // Answers without a new draw, and the unit stays Ready.
        Raise(EventKind::Loaded, format);
        return;
    case UnitState::Empty:
        unit.state = UnitState::Loading;
        unit.loadSecondsLeft = behaviour.loadDelaySeconds;
        return;
    }
}

bool LocalAdNetwork::IsReady(AdFormat format, std::string_view adUnitId) const {
    const Unit& unit = UnitOf(format);
    // An advert on screen makes both formats unready, but a loaded unit keeps its Ready state and
    // counts again once showing is cleared.
    return initialised && !showing && adUnitId == unit.id && unit.state == UnitState::Ready;
}

void LocalAdNetwork::Show(AdFormat format, std::string_view adUnitId) {
    if (adUnitId != UnitOf(format).id) {
        Raise(EventKind::DisplayFailed, format, AdErrorCode::UnknownAdUnit);
        return;
    }
    // The id already matches, so this means not initialised, another advert showing, or nothing
    // loaded. The unit's state is left alone, so a refused show does not use up a loaded advert.
    if (!IsReady(format, adUnitId)) {
        Raise(EventKind::DisplayFailed, format, AdErrorCode::NotReady);
        return;
    }
    UnitOf(format).state = UnitState::Empty; // a shown advert is used up, failed or not
    // Drawn only for shows that pass the checks above; refused ones do not advance the random
    // sequence.
    if (random.Chance(behaviour.displayFailureProbability)) {
        Raise(EventKind::DisplayFailed, format, AdErrorCode::DisplayFailed);
        return;
    }
    showing = format;
    Raise(EventKind::Displayed, format);
    presenter->Begin({format, behaviour.advertDurationSeconds,
                      format == AdFormat::Rewarded && behaviour.rewardedViewerClosesEarly});
}

void LocalAdNetwork::Pump(double realSecondsElapsed) {
    // A NaN would slip past the timer comparison below and finish the load at once, while a
    // negative value would lengthen it.
    ENGINE_ASSERT(std::isfinite(realSecondsElapsed) && realSecondsElapsed >= 0.0,
                  "LocalAdNetwork::Pump: elapsed seconds must be finite and not negative");
    for (std::size_t i = 0; i < units.size(); ++i) {
        Unit& unit = units[i];
        if (unit.state != UnitState::Loading) continue;
        unit.loadSecondsLeft -= realSecondsElapsed;
        // Time left over is dropped: a delay of 1.0 with frames of 0.4 leaves 0.6, then 0.2, and
        // ends on the third frame.
        if (unit.loadSecondsLeft > 0.0) continue;
        const auto format = static_cast<AdFormat>(i);
        if (random.Chance(behaviour.fillProbability)) {
            unit.state = UnitState::Ready;
            Raise(EventKind::Loaded, format);
        } else {
            unit.state = UnitState::Empty;
            Raise(EventKind::LoadFailed, format, AdErrorCode::NoFill);
        }
    }
    if (showing) {
        // Copied because showing is reset before the last events are raised.
        const AdFormat format = *showing;
        const AdPresentationProgress progress = presenter->Advance(realSecondsElapsed);
        for (int click = 0; click < progress.clicks; ++click)
            Raise(EventKind::Clicked, format);
        if (progress.finished) {
            showing.reset();
            // Queued ahead of Hidden, so the reward handler has run by the time the hidden handler
            // does.
            if (format == AdFormat::Rewarded && progress.watchedToEnd)
                Raise(EventKind::RewardReceived, format);
            Raise(EventKind::Hidden, format);
        }
    }
    // Only what is queued now: events raised by the handlers wait for the next frame.
    for (std::size_t count = pending.size(); count > 0 && !pending.empty(); --count) {
        // Copied and removed before delivery, so a handler can queue more events or even call Pump
        // without this one being delivered twice. Such a nested Pump may drain the queue, hence
        // the empty check in the loop.
        const PendingEvent event = pending.front();
        pending.pop_front();
        Deliver(event);
    }
}

void LocalAdNetwork::Raise(EventKind kind, AdFormat format, int errorCode) {
    pending.push_back({kind, format, errorCode});
}

void LocalAdNetwork::Deliver(const PendingEvent& event) {
    if (event.kind == EventKind::Initialised) {
        // Set before the handler runs, so the handler can call Load straight away.
        initialised = true;
        if (initialisedHandler) initialisedHandler();
        return;
    }
    // Copied: a handler may replace the handlers while it runs.
    const AdFormatHandlers handlers = UnitOf(event.format).handlers;
    auto call = [](const std::function<void()>& handler) {
        if (handler) handler();
    };
    auto callWithCode = [&](const std::function<void(int)>& handler) {
        if (handler) handler(event.errorCode);
    };
    switch (event.kind) {
    case EventKind::Initialised:
        break;
    case EventKind::Loaded:
        call(handlers.loaded);
        break;
    case EventKind::LoadFailed:
        callWithCode(handlers.loadFailed);
        break;
    case EventKind::Displayed:
        call(handlers.displayed);
        break;
    case EventKind::DisplayFailed:
        callWithCode(handlers.displayFailed);
        break;
    case EventKind::Clicked:
        call(handlers.clicked);
        break;
    case EventKind::Hidden:
        call(handlers.hidden);
        break;
    case EventKind::RewardReceived:
        call(handlers.rewardReceived);
        break;
    }
}

} // namespace sdk
