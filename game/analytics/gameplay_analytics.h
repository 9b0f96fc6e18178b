#pragma once
// Composes the game's analytics reports: level starts and ends, and every step of every advert,
// as named events with ordered, typed parameters handed to the platform's analytics reporter.

#include "engine/core/engine.h"
#include "game/records/instance_slot.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

/// The level values the level events carry, from the level's place in its world.
struct LevelReportValues {
    int levelNumber = 0;   ///< n mod 10, with n the 1-based level in the world
    int levelLoop = 0;     ///< n div 10 + 1
    std::string levelName; ///< "level_" followed by levelNumber
};

/// What the level events report for `currentLevelInWorld` (0-based).
[[nodiscard]] LevelReportValues LevelReportValuesFor(int currentLevelInWorld);

class GameplayAnalytics final : public engine::Behaviour {
public:
    /// Store key of the count of level starts over every run; kept apart from the saved
    /// document, so resetting the progress leaves it alone.
    static constexpr std::string_view gamesPlayedSaveName = "gamesPlayedSaveName";

    ~GameplayAnalytics() override;

    // --- the one instance ---
    /// The instance of `engine`; made on a new object that survives scene changes when there is
    /// none yet (it then starts with empty level values and a start time of 0).
    [[nodiscard]] static GameplayAnalytics& Instance(engine::Engine& engine);
    /// The instance if one exists, else nullptr; never makes one.
    [[nodiscard]] static GameplayAnalytics* Existing() noexcept { return instance; }

    // --- level events ---
    /// Reports "level_start", counts the start in the store and restarts the level clock.
    void SendLevelStartEvent(int levelNumber, int levelLoop, std::string_view levelName);
    /// Reports "level_finish" for the level last started; `result` is "win" or "lose",
    /// `percentComplete` the share of enemies killed in percent (100 for a win).
    void SendLevelFinishEvent(std::string_view result, int percentComplete);

    // --- advert events ---
    // The event name is `state`. A level value is left out when it is negative (numbers) or
    // empty (texts); "level_random" is always sent, as the text "True" or "False".
    void InterShowing(std::string_view state, std::string_view placement, std::string_view result,
                      int level_number, std::string_view level_name, int level_count,
                      std::string_view level_diff, bool level_random, std::string_view level_type);
    void AdsShowing(std::string_view state, std::string_view placement, std::string_view result,
                    int level_number, std::string_view level_name, int level_count,
                    std::string_view level_diff, bool level_random, std::string_view level_type);

    /// True unless the device reports the internet as not reachable (any kind of reachability
    /// counts, whether or not a connection actually works).
    [[nodiscard]] bool IsNetworkConnected() const noexcept;

    // --- hooks ---
    void WhenCreated() override;
    void WhenDestroyed() override;

    /// Enemies killed since the last level start; each enemy adds one as it dies, the loss
    /// bookkeeping reads it.
    int enemiesKilledOnLevel = 0;

private:
    void ReportAdvert(std::string_view adType, std::string_view state, std::string_view placement,
                      std::string_view result, int level_number, std::string_view level_name,
                      int level_count, std::string_view level_diff, bool level_random,
                      std::string_view level_type);
    void ReleaseSlot() noexcept;

    static inline InstanceSlot<GameplayAnalytics> instance{"GameplayAnalytics::Instance"};

    double startTimeStump = 0.0; ///< game seconds at the last level start
    int lastLevelNumber = 0;     ///< of the last level start
    int lastLevelLoop = 0;
    std::string lastLevelName;
};

} // namespace game
