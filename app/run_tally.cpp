// Counting level ends and adverts on their way to the platform.
#include "app/run_tally.h"

#include "engine/core/assert.h"
#include "game/analytics/gameplay_analytics.h"

#include <string>
#include <variant>

namespace app {

namespace {

/// The text parameter `name`, or empty.
std::string_view TextParameter(const sdk::AnalyticsParameters& parameters, std::string_view name) {
    for (const sdk::AnalyticsParameter& p : parameters) {
        if (p.name == name) {
            // A parameter with the right name but no text value is passed over and the search goes
            // on. The returned view points into the caller's parameters, so it must not outlive
            // them.
            if (const auto* text = std::get_if<std::string>(&p.value)) return *text;
        }
    }
    return {};
}

} // namespace

TallyingAnalytics::TallyingAnalytics(std::unique_ptr<sdk::AnalyticsReporter> inner, RunTally& tally)
    : inner(std::move(inner)), tally(tally) {}

void TallyingAnalytics::ReportEvent(std::string_view eventName,
                                    const sdk::AnalyticsParameters& parameters) {
    if (eventName == "level_start") {
        ++tally.levelStarts;
    } else if (eventName == "level_finish") {
        // A missing or non-text result reads as empty and counts as a loss, so each "level_finish"
        // raises LevelEnds() by exactly one.
        if (TextParameter(parameters, "result") == "win")
            ++tally.levelsWon;
        else
            ++tally.levelsLost;
        // The game counts the level's kills until the next level starts; this is its last word.
        if (const game::GameplayAnalytics* analytics = game::GameplayAnalytics::Existing()) {
            // Added once per finish: levels ending with 5 and 7 kills bring the total to 12.
            tally.kills += analytics->enemiesKilledOnLevel;
        }
    }
    if (inner) inner->ReportEvent(eventName, parameters);
}

TallyingAdPresenter::TallyingAdPresenter(std::unique_ptr<sdk::AdPresenter> inner, RunTally& tally)
    : inner(std::move(inner)), tally(tally) {
    // The plain name would mean the constructor's parameter, already moved from and null by now;
    // this-> reaches the member.
    ENGINE_ASSERT(this->inner != nullptr, "TallyingAdPresenter needs a presenter to wrap");
}

void TallyingAdPresenter::Begin(const sdk::AdPresentation& advert) {
    if (advert.format == sdk::AdFormat::Interstitial)
        ++tally.adsInterstitial;
    else
        ++tally.adsRewarded;
    // No null check here: the constructor's assertion states that precondition for both Begin and
    // Advance.
    inner->Begin(advert);
}

sdk::AdPresentationProgress TallyingAdPresenter::Advance(double realSeconds) {
    return inner->Advance(realSeconds);
}

} // namespace app
