// Reading the world table through the game's own base scene.
#include "app/level_table.h"

#include "app/game_session.h"
#include "engine/assets/content.h"
#include "engine/assets/json_record.h"
#include "engine/core/engine.h"
#include "engine/storage/storage.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/save/save_data.h"
#include "sdk/services/platform_services.h"

#include <nlohmann/json.hpp>

#include <numeric>

namespace app {

namespace {

/// Frames given to the base scene's load; it finishes in the first or second.
constexpr int LoadFrames = 10;
constexpr float FrameSeconds = 1.0f / 60.0f;

} // namespace

// Sums from an int 0, so a table that could not be read, with no worlds in it, counts 0 levels.
int LevelTable::LevelCount() const noexcept {
    return std::accumulate(levelsPerWorld.begin(), levelsPerWorld.end(), 0);
}

// The order of the tests matters: the world is checked against the table's size before it serves
// as an index, and && stops at the first failure. With worlds of 5, 4 and 7 levels, 2:4 is held,
// while 2:5 and 4:1 are not.
bool LevelTable::Holds(const LevelPlace& place) const noexcept {
    return place.world >= 1 && place.world <= static_cast<int>(levelsPerWorld.size()) &&
           place.level >= 1 &&
           place.level <= levelsPerWorld[static_cast<std::size_t>(place.world - 1)];
}

// Adds up the whole worlds before this one, then the levels before it in its own world: with
// worlds of 5, 4 and 7 levels, 2:3 gives 5 + 3 - 1 = 7, and 1:1 gives 0. A world outside the table
// would put the iterator out of range, hence the precondition.
int LevelTable::LevelsBefore(const LevelPlace& place) const noexcept {
    const auto worldStart = levelsPerWorld.begin() + (place.world - 1);
    return std::accumulate(levelsPerWorld.begin(), worldStart, 0) + place.level - 1;
}

LevelTable ReadLevelTable(const std::filesystem::path& contentFolder) {
    LevelTable table;
    engine::EngineConfig config;
    config.log.console = false;
    config.log.capture = true; // nothing on the terminal, no files: a look, not a run
    engine::Engine e(config);
    // The modules the base scene's behaviours use, made before any frame (as a session does).
    GameSession::MakeModules(e);
    e.Module<engine::Storage>();
    e.Module<sdk::PlatformServices>();

    auto& content = e.Module<engine::Content>();
    content.Types() = game::AllContentTypes();
    if (const engine::ContentErrors errors = content.Open(contentFolder); !errors.empty()) {
        table.error = engine::FormatErrors(errors) + "the content folder " +
                      contentFolder.string() + " does not open";
        return table;
    }
    const auto base = content.LoadSceneAsync(0);
    // The load is given its time by running frames; the loop ends as soon as it is done, and the
    // limit keeps a load that never finishes from hanging the command.
    for (int i = 0; i < LoadFrames && !base->IsDone(); ++i)
        e.Frame(FrameSeconds);
    // Running out of frames and a failed load end alike, with an error and no worlds.
    if (!base->IsDone() || base->Failed()) {
        table.error = engine::FormatErrors(base->Errors()) + "the base scene of " +
                      contentFolder.string() + " does not load";
        return table;
    }
    const game::GameCore* core = game::GameCore::instance;
    if (!core || core->worlds.empty()) {
        table.error = "the base scene of " + contentFolder.string() +
                      " holds no game core with a world table";
        return table;
    }
    // Only the counts are copied out, so the result stays valid after the local engine is
    // destroyed on return.
    for (const game::WorldData& world : core->worlds)
        table.levelsPerWorld.push_back(static_cast<int>(world.levels.size()));
    return table;
}

std::string LevelTableJson(const LevelTable& table) {
    nlohmann::ordered_json j;
    j["worlds"] = nlohmann::ordered_json::array();
    for (std::size_t w = 0; w < table.levelsPerWorld.size(); ++w)
        j["worlds"].push_back({{"world", w + 1}, {"levels", table.levelsPerWorld[w]}});
    j["levels"] = table.LevelCount();
    return j.dump();
}

std::string PlaceOutsideTable(const LevelTable& table, const LevelPlace& place) {
    if (table.Holds(place)) return {};
    const std::string asked =
        "--start-level " + std::to_string(place.world) + ":" + std::to_string(place.level);
    const int worlds = static_cast<int>(table.levelsPerWorld.size());
    // Too large a world must be answered here, before the lookup below uses it as an index. That
    // lookup also relies on a world of at least 1, which the command line's check ensures.
    if (place.world > worlds) {
        return asked + ": the campaign has " + std::to_string(worlds) +
               (worlds == 1 ? " world" : " worlds") + " (`tapstrike levels` lists them)";
    }
    const int levels = table.levelsPerWorld[static_cast<std::size_t>(place.world - 1)];
    return asked + ": world " + std::to_string(place.world) + " has " + std::to_string(levels) +
           (levels == 1 ? " level" : " levels") + " (`tapstrike levels` lists them)";
}

// The save counts worlds and levels from 0, the command line from 1: with a first world of 5
// levels, 2:3 is stored as world 1, level 2, progress 7.
std::string FreshSaveAt(const LevelTable& table, const LevelPlace& place) {
    game::SaveData document;
    document.playerInfo.currentWorldFromPool = place.world - 1;
    document.playerInfo.currentLevelInWorld = place.level - 1;
    document.playerInfo.levelProgress = table.LevelsBefore(place);
    return engine::WriteJsonRecord(document);
}

} // namespace app
