// The game's flow between levels.
#include "game/core/game_core.h"

#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/scene/scene_object.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/level/level_controller.h"

#include <memory>

namespace game {

// Keeps the run's place in the world table and moves it on as levels end. LevelWasWin advances the
// counters in PlayerData and pays the level's money; when the last world wraps it also sets
// newDropRequired, which ProceedToNextLevel turns into an unlocked and equipped weapon.
// LevelWasLose reports the share of enemies killed and leaves the counters alone. CurrentLevelData
// turns the two counters into a table entry. These steps use playerData without a null test, so it
// must be set before they run.
GameCore* GameCore::instance = nullptr;

// ---------------------------------------------------------------- hooks

void GameCore::WhenCreated() { instance = this; }

void GameCore::StartStep() { InitialLaunch(); }

void GameCore::WhenDestroyed() {
    // Another GameCore may have taken the pointer in its own WhenCreated; clearing it regardless
    // would lose that one.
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

// ---------------------------------------------------------------- the flow

void GameCore::InitialLaunch() {
    StartRoutine(LoadingSceneByPlayerSceneID());
}

engine::Routine GameCore::LoadingSceneByPlayerSceneID() {
    co_return;
}

void GameCore::ActivateGameLevel() {
    const LevelReportValues report = LevelReportValuesFor(playerData->currentLevelInWorld);
    GameplayAnalytics::Instance(GetEngine())
        .SendLevelStartEvent(report.levelNumber, report.levelLoop, report.levelName);
    // Without a level controller the start event is still sent, but no level is set running.
    if (LevelController::instance) LevelController::instance->startGame = true;
}

// Steps to the next level and returns true when the last world was finished. With two worlds of
// three levels, world 0 level 2 becomes world 1 level 0 and gives false; world 1 level 2 steps to
// world 2 level 0, wraps to world 0 and gives true. The world must be a valid index on entry, as
// it is used unchecked.
bool GameCore::AdvanceAfterWin(PlayerData& progress, const std::vector<WorldData>& worlds) {
    const std::size_t world = static_cast<std::size_t>(progress.currentWorldFromPool);
    bool lastWorldDone = false;
    progress.currentLevelInWorld += 1;
    if (progress.currentLevelInWorld > static_cast<int>(worlds[world].levels.size()) - 1) {
        progress.currentLevelInWorld = 0;
        progress.currentWorldFromPool += 1;
    }
    if (progress.currentWorldFromPool > static_cast<int>(worlds.size()) - 1) {
        lastWorldDone = true;
        progress.currentWorldFromPool = 0;
    }
    progress.levelProgress += 1;
    return lastWorldDone;
}

void GameCore::LevelWasWin() {
    PlayerData& progress = *playerData;
    const LevelData won = CurrentLevelData();  // a copy: the counters move below

    GameplayAnalytics::Instance(GetEngine()).SendLevelFinishEvent("win", 100);

    if (AdvanceAfterWin(progress, worlds)) newDropRequired = true;
    progress.currentMoney += won.moneyDrop;
}

// Truncates rather than rounds: 2 of 3 enemies is 66.67 and gives 66. A level without enemies
// gives 0, which avoids dividing by zero.
int GameCore::LossPercentComplete(int enemiesKilled, int enemiesOnLevel) noexcept {
    if (enemiesOnLevel <= 0) return 0;
    const float share = static_cast<float>(enemiesKilled) / static_cast<float>(enemiesOnLevel) * 100.0f;
    return static_cast<int>(share);
}

void GameCore::LevelWasLose() {
    GameplayAnalytics& analytics = GameplayAnalytics::Instance(GetEngine());
    const int enemiesOnLevel = LevelController::instance ? LevelController::instance->levelKillCount : 0;
    analytics.SendLevelFinishEvent("lose", LossPercentComplete(analytics.enemiesKilledOnLevel, enemiesOnLevel));
}

void GameCore::ProceedToNextLevel() {
    GetLog().Info("{}", toNextLevel);
    // A repeated call while the move is under way stops here, so the drop and the routine are not
    // started twice.
    if (toNextLevel) return;
    if (newDropRequired) {
        DropNewWeaponOpenMenuAndEquip();
        newDropRequired = false;
    }
    StartRoutine(ToNextLevel());
    toNextLevel = true;
}

engine::Routine GameCore::ToNextLevel() {
    co_return;
}

WeaponData* GameCore::NextLockedWeapon() const {
    for (const engine::AssetRef<WeaponData>& weapon : allGuns) {
        if (weapon && !weapon->isAvalable) return weapon.Get();
    }
    return nullptr;
}

// Takes the first locked weapon in table order, skipping empty entries. The flag is set on the
// weapon record itself, so the next search passes over it. With everything unlocked the equipped
// weapon stays.
void GameCore::DropNewWeaponOpenMenuAndEquip() {
    for (const engine::AssetRef<WeaponData>& weapon : allGuns) {
        if (!weapon || weapon->isAvalable) continue;
        playerData->currentWeapon = weapon;
        weapon->isAvalable = true;
        return;
    }
}

// Once no weapon is locked the first weapon's icon stands in; an empty table or an empty first
// entry gives an empty reference.
engine::AssetRef<engine::Sprite> GameCore::NextWeaponSprite() {
    if (WeaponData* next = NextLockedWeapon()) return next->weaponIcon;
    GetLog().Info("0");
    if (allGuns.empty() || !allGuns.front()) return {};
    return allGuns.front()->weaponIcon;
}

void GameCore::SetMyWeaponAsSaveDataAsks() {}

engine::Vec3 GameCore::SetAimTarget() {
    return engine::Vec3{0.0f};
}

void GameCore::CleanWorldFromEntities() {
    GetEngine().Module<engine::EntityWorldModule>().GetWorld().DestroyAll();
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
