// Level and advert reports, and the count of level starts kept in the store.
#include "game/analytics/gameplay_analytics.h"

#include "engine/storage/storage.h"
#include "game/records/links.h"
#include "sdk/services/platform_services.h"

#include <cmath>
#include <limits>

namespace game {

// Turns level and advert progress into named events for the platform's analytics reporter. A level
// start raises the stored count of starts and remembers the level's values and the game time. A
// level finish reads them back, so a start has to come first for its level fields and duration to
// describe the level. Both advert methods feed one shared composer and differ only in the advert
// type they pass. The instance is reached through a static slot, taken on creation and released on
// destruction.
LevelReportValues LevelReportValuesFor(int currentLevelInWorld) {
    const int n = currentLevelInWorld + 1;
    LevelReportValues values;
    // Index 12 gives n = 13: number 3, loop 2, name "level_3". Index 9 gives n = 10: number 0,
    // loop 2, name "level_0".
    values.levelNumber = n % 10;
    values.levelLoop = n / 10 + 1;
    values.levelName = "level_" + std::to_string(values.levelNumber);
    return values;
}

// Releases here as well as in WhenDestroyed, so the static slot is given up even if that hook did
// not run. One instance can thus release twice.
GameplayAnalytics::~GameplayAnalytics() {
    ReleaseSlot();
}

GameplayAnalytics& GameplayAnalytics::Instance(engine::Engine& engine) {
    // The slot is shared by the whole process, so an instance that belongs to another engine does
    // not count and a new one is made for this engine.
    if (instance && &instance->GetEngine() == &engine) return *instance;
    auto& made = engine.CreateObject("GameplayAnalytics").AddBehaviour<GameplayAnalytics>();
    instance.Take(made, engine); // also while a hook batch holds WhenCreated back
    return made;
}

void GameplayAnalytics::WhenCreated() {
    instance.Take(*this, GetEngine());
    // The last level's values and the start time live in this object; going with a scene would
    // lose them between start and finish.
    GetEngine().KeepAcrossScenes(Object());
}

void GameplayAnalytics::WhenDestroyed() {
    ReleaseSlot();
}

void GameplayAnalytics::ReleaseSlot() noexcept {
    instance.Release(*this);
}

// ---------------------------------------------------------------- level events

void GameplayAnalytics::SendLevelStartEvent(int levelNumber, int levelLoop,
                                            std::string_view levelName) {
    engine::KeyValueStore& store = GetEngine().Module<engine::Storage>().Store();
    // A missing key reads as 0, so the first start reports 1; a stored 41 reports 42.
    const std::int32_t played = store.GetInteger(gamesPlayedSaveName, 0);
    // Saturates rather than overflowing on a corrupted or absurdly large stored count.
    const std::int32_t count =
        played == std::numeric_limits<std::int32_t>::max() ? played : played + 1;

    // Kept for the finish event, whose caller passes no level values. The name is copied because
    // the view may not outlive this call.
    lastLevelNumber = levelNumber;
    lastLevelLoop = levelLoop;
    lastLevelName = std::string(levelName);

    // Sent before the write is requested and with the count computed above, so a refused write
    // does not hold the event back.
    GetEngine().Module<sdk::PlatformServices>().Analytics().ReportEvent(
        "level_start", {{"level_count", count},
                        {"level_number", levelNumber},
                        {"level_name", std::string(levelName)},
                        {"level_loop", levelLoop}});

    // The outcome may come at a later frame's start, from a store that writes in the background.
    store.SetIntegerThen(
        gamesPlayedSaveName, count,
        [self = engine::Ref<GameplayAnalytics>(*this), count](bool written) {
            // The callback may run after this behaviour is gone; the reference then tests false
            // and a failed write passes without a log line.
            if (written || !self) return;
            self->GetLog().Error(
                "GameplayAnalytics: the count of levels started ({}) was not stored under "
                "\"{}\"; the store refused the write (see the line before)",
                count, gamesPlayedSaveName);
            // Without a current saved game the failure is only logged.
            if (SavedGame* save = SavedGame::current) save->CountFailedWrite();
        });
    // The clock and the kill count restart without waiting for the write's outcome, on a replay of
    // the same level too.
    startTimeStump = GetEngine().GetTime().GameTime();
    enemiesKilledOnLevel = 0;
}

void GameplayAnalytics::SendLevelFinishEvent(std::string_view result, int percentComplete) {
    // Read without raising it: only a start counts.
    const std::int32_t count =
        GetEngine().Module<engine::Storage>().Store().GetInteger(gamesPlayedSaveName, 0);
    // Without an earlier start this measures from game time 0, and the level fields below go out
    // as 0, 0 and an empty name.
    const double elapsed = GetEngine().GetTime().GameTime() - startTimeStump;
    // Whole seconds, fraction dropped: 59.9 is reported as 59.
    const auto seconds = static_cast<std::int32_t>(std::trunc(elapsed));

    GetEngine().Module<sdk::PlatformServices>().Analytics().ReportEvent(
        "level_finish", {{"level_count", count},
                         {"result", std::string(result)},
                         {"time", seconds},
                         {"progress", percentComplete},
                         {"level_number", lastLevelNumber},
                         {"level_name", lastLevelName},
                         {"level_loop", lastLevelLoop}});
}

// ---------------------------------------------------------------- advert events

void GameplayAnalytics::InterShowing(std::string_view state, std::string_view placement,
                                     std::string_view result, int level_number,
                                     std::string_view level_name, int level_count,
                                     std::string_view level_diff, bool level_random,
                                     std::string_view level_type) {
    ReportAdvert("interstitial", state, placement, result, level_number, level_name, level_count,
                 level_diff, level_random, level_type);
}

void GameplayAnalytics::AdsShowing(std::string_view state, std::string_view placement,
                                   std::string_view result, int level_number,
                                   std::string_view level_name, int level_count,
                                   std::string_view level_diff, bool level_random,
                                   std::string_view level_type) {
    ReportAdvert("rewarded", state, placement, result, level_number, level_name, level_count,
                 level_diff, level_random, level_type);
}

bool GameplayAnalytics::IsNetworkConnected() const noexcept {
    return GetEngine().GetApplication().Reachability() !=
           engine::InternetReachability::NotReachable;
}

void GameplayAnalytics::ReportAdvert(std::string_view adType, std::string_view state,
                                     std::string_view placement, std::string_view result,
                                     int level_number, std::string_view level_name, int level_count,
                                     std::string_view level_diff, bool level_random,
                                     std::string_view level_type) {
    // These four parameters go out with every advert event, in this order; the level values
    // follow.
    sdk::AnalyticsParameters parameters{{"ad_type", std::string(adType)},
                                        {"placement", std::string(placement)},
                                        {"result", std::string(result)},
                                        {"connection", IsNetworkConnected()}};
    // 0 is a real value and is sent; a caller leaves a number out by passing a negative one such
    // as -1.
    if (level_number >= 0) parameters.push_back({"level_number", level_number});
    if (!level_name.empty()) parameters.push_back({"level_name", std::string(level_name)});
    if (level_count >= 0) parameters.push_back({"level_count", level_count});
    if (!level_diff.empty()) parameters.push_back({"level_diff", std::string(level_diff)});
    // A text on purpose: the service receives "True"/"False", unlike "connection".
    parameters.push_back({"level_random", std::string(level_random ? "True" : "False")});
    if (!level_type.empty()) parameters.push_back({"level_type", std::string(level_type)});

    // The caller's state becomes the event name unchanged, so the advert type is told apart only
    // by "ad_type".
    GetEngine().Module<sdk::PlatformServices>().Analytics().ReportEvent(state, parameters);
}

} // namespace game
