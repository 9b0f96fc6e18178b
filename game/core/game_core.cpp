// The game's flow between levels.
#include "game/core/game_core.h"

#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/scene/scene_object.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/level/level_controller.h"

#include <memory>

namespace game {

GameCore* GameCore::instance = nullptr;

// ---------------------------------------------------------------- hooks

void GameCore::WhenCreated() { instance = this; }

void GameCore::StartStep() { InitialLaunch(); }

void GameCore::WhenDestroyed() {
    if (instance == this) instance = nullptr;
}

void GameCore::Fields(engine::FieldVisitor& v) {
    v.Field("playerData", playerData);
    v.Field("worlds", worlds);
    v.Field("allGuns", allGuns);
    v.Field("abuseEmojies", abuseEmojies);
    v.Field("freeEmojies", freeEmojies);
    v.Field("deathEmojies", deathEmojies);
    v.Field("bullyEmojies", bullyEmojies);
    v.Field("killedEnemyEmojies", killedEnemyEmojies);
    v.Field("hitEmojies", hitEmojies);
}

// ---------------------------------------------------------------- queries

const std::vector<engine::TemplateRef>* GameCore::EmojiPool(std::string_view keyword) const {
    if (keyword == "abuse") return &abuseEmojies;
    if (keyword == "free") return &freeEmojies;
    if (keyword == "death") return &deathEmojies;
    if (keyword == "killed") return &killedEnemyEmojies;
    if (keyword == "bully") return &bullyEmojies;
    if (keyword == "hit") return &hitEmojies;
    return nullptr;
}

const LevelData& GameCore::CurrentLevelData() const {
    const PlayerData& progress = *playerData;
    ENGINE_ASSERT(progress.currentWorldFromPool >= 0 &&
                      progress.currentWorldFromPool < static_cast<int>(worlds.size()),
                  "GameCore: world {} is not in the world table of {} worlds; fix the PlayerData "
                  "asset or the table", progress.currentWorldFromPool, worlds.size());
    const WorldData& world = worlds[static_cast<std::size_t>(progress.currentWorldFromPool)];
    ENGINE_ASSERT(progress.currentLevelInWorld >= 0 &&
                      progress.currentLevelInWorld < static_cast<int>(world.levels.size()),
                  "GameCore: level {} is not in world {} of {} levels; fix the PlayerData asset or "
                  "the table", progress.currentLevelInWorld, progress.currentWorldFromPool,
                  world.levels.size());
    return world.levels[static_cast<std::size_t>(progress.currentLevelInWorld)];
}

}  // namespace game
