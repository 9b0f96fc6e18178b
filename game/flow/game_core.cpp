// The game's flow between levels.
#include "game/flow/game_core.h"

#include "engine/assets/content.h"
#include "engine/assets/content_check.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/render_data/presentation.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_module.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/characters/human.h"
#include "game/level/level_controller.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_controller.h"
#include "game/weapons/death_blow.h"

#include <memory>

namespace game {

// ---------------------------------------------------------------- hooks

void GameCore::WhenCreated() {
    // One object fills three slots, so code that knows only GameRecords or GameFlow reaches it
    // too. WhenDestroyed must release the same three.
    instance.Take(*this, GetEngine());
    GameRecords::current.Take(*this, GetEngine());
    GameFlow::current.Take(*this, GetEngine());
    // The game's effects follow its sound switch; every control clicks.
    engine::AudioModule& audio = GetEngine().Module<engine::AudioModule>();
    // The save is looked up at each call instead of being captured, so a save that appears or
    // changes later counts. Without one, effects are allowed.
    audio.SetEffectsAllowed([] {
        const SavedGame* save = SavedGame::current;
        return !save || save->SoundOn();
    });
    // The observer captures the audio module and not this object, so it does not rely on this
    // GameCore staying alive.
    GetEngine().Module<engine::UiModule>().SetClickObserver(
        [&audio](const engine::Button&) { audio.PlayNamed("button"); });
}

void GameCore::StartStep() {
    InitialLaunch();
}

void GameCore::WhenDestroyed() {
    instance.Release(*this);
    GameRecords::current.Release(*this);
    GameFlow::current.Release(*this);
}

// The strings are the keys under which content files store these members; a renamed key must be
// renamed in those files too.
void GameCore::Fields(engine::FieldVisitor& v) {
    v.Field("playerData", playerData);
    v.Field("worlds", worlds);
    v.Field("allGuns", allGuns);
    v.Field("hostageMaterials", hostageMaterials);
    v.Field("enemyMaterials", enemyMaterials);
    v.Field("abuseEmojies", abuseEmojies);
    v.Field("freeEmojies", freeEmojies);
    v.Field("deathEmojies", deathEmojies);
    v.Field("bullyEmojies", bullyEmojies);
    v.Field("killedEnemyEmojies", killedEnemyEmojies);
    v.Field("hitEmojies", hitEmojies);
}

// Goes on after each refusal, so one check can report several mistakes in the table. The paths it
// builds, such as "worlds/0/levels/2", point at the entry concerned.
void GameCore::CheckBuilt(engine::ContentCheck& check) const {
    if (!playerData) check.Refuse("playerData", "expected the PlayerData asset the run plays");
    if (worlds.empty()) check.Refuse("worlds", "expected at least one world with one level");
    for (std::size_t w = 0; w < worlds.size(); ++w) {
        const std::string at = "worlds/" + std::to_string(w) + "/levels";
        const std::vector<LevelData>& levels = worlds[w].levels;
        if (levels.empty()) check.Refuse(at, "expected at least one level in the world");
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const LevelData& level = levels[i];
            const std::string entry = at + "/" + std::to_string(i);
            const int place = static_cast<int>(i);
            // The level scene plays the pattern of the level's place in its world.
            check.Require(entry, level.sceneID, LevelController::LevelPatternKind, place);
            // A negative index is refused outright. One equal to the level's place was already
            // required above, so a second requirement is added only when they differ: place 2 with
            // pattern 5 requires both 2 and 5. SetAimTarget is what looks the pattern up by this
            // index.
            if (level.levelPatternID < 0) {
                check.Refuse(entry + "/levelPatternID",
                             "expected a pattern index (0 or more), found " +
                                 std::to_string(level.levelPatternID));
            } else if (level.levelPatternID != place) {
                check.Require(entry + "/levelPatternID", level.sceneID,
                              LevelController::LevelPatternKind, level.levelPatternID);
            }
        }
    }
}

// ---------------------------------------------------------------- the flow

void GameCore::InitialLaunch() {
    // Opened before the routine starts, because the routine checks whether the loading screen is
    // active when it decides about the fade.
    if (UIController* ui = UIController::instance; ui && ui->loaderMenu)
        ui->loaderMenu->OpenCloseMenu(true);
    StartRoutine(LoadingSceneByPlayerSceneID());
}

// Loads the scene of the current progress and ends on the main menu. The order is fade to black,
// read the save, mend the counters, load, activate the scene, then switch the screens.
// InitialLaunch starts it, and so does ToNextLevel after each unload.
engine::Routine GameCore::LoadingSceneByPlayerSceneID() {
    engine::Engine& engine = GetEngine();
    UIController* ui = UIController::instance;
    Shadow* shadow = ui && ui->shadow ? ui->shadow.Get() : nullptr;

    // At the first launch the loading screen already covers the screen: where the run is shown
    // to a person, the fade to black over it is skipped (and so the fade back), and the main
    // menu comes as soon as the level is loaded.
    const LoaderMenu* loader = ui ? ui->loaderMenu.Get() : nullptr;
    // All three must hold: a loading screen exists, it is really showing, and the application lets
    // fades be skipped. Clearing the local pointer then bypasses the wait below.
    if (loader && loader->IsActiveAndEnabled() &&
        engine.GetApplication().SkipFadesOverCoveredScreens())
        shadow = nullptr;
    // The load waits until the screen is fully black, so the change of scene is not seen.
    if (shadow) {
        shadow->SetShadow(true);
        while (!shadow->isInShadowNow)
            co_await engine::NextPhysicsStep{};
    }

    // Where the fades are skipped this runs within the first start step, possibly before the
    // save manager's own: the saved place must be read before it picks the scene.
    if (SavedGame* saved = SavedGame::current) saved->EnsureLoaded();
    if (!KeepProgressInWorldTable()) co_return; // the error log says why; the loading screen stays
    // Remembered in a member because a win moves the counters before ToNextLevel unloads this
    // scene; by then CurrentLevelData names a different level.
    scene = CurrentLevelData().sceneID;
    const std::shared_ptr<engine::SceneOperation> load =
        engine.Module<engine::Content>().LoadSceneAsync(scene);
    // Yields once per physics step, so the wait advances only while game time runs.
    while (!load->IsDone())
        co_await engine::NextPhysicsStep{};
    engine::Scene* loaded = load->GetScene();
    if (!loaded) {
        // The content loader has written what was wrong to the error log; the loading screen
        // stays up rather than showing a menu for a level that is not there.
        GetLog().Error("GameCore: the level scene with build index {} could not be loaded", scene);
        co_return;
    }
    engine.SetActiveScene(*loaded);

    ui = UIController::instance; // the screens may have changed while the scene loaded
    if (ui) {
        if (LoaderMenu* loader = ui->loaderMenu.Get(); loader && loader->IsActiveAndEnabled())
            loader->OpenCloseMenu(false);
        // Fades back only from a finished fade to black; when the fade was skipped there is
        // nothing to undo.
        if (Shadow* overlay = ui->shadow.Get(); overlay && overlay->isInShadowNow)
            overlay->SetShadow(false);
        ui->UpdateMoneyInfo();
        // The menus left from the previous level are closed before the main menu opens over the
        // new one.
        ui->FinishMenu(false);
        ui->FailedMenu(false);
        ui->GameplayMenu(false);
        ui->PreferencesMenu(false);
        ui->MainMenu(true);
        if (ui->mainMenu) {
            // The world index needs no test here: KeepProgressInWorldTable has brought it into
            // range before the load.
            ui->mainMenu->CreateAndSetLevelDataProgressBars(
                worlds[static_cast<std::size_t>(playerData->currentWorldFromPool)]);
        }
    }
    // Cleared only when the new level and its menu are ready, so calls to ProceedToNextLevel
    // during the change are turned away.
    toNextLevel = false;
}

void GameCore::ActivateGameLevel() {
    const LevelReportValues report = LevelReportValuesFor(playerData->currentLevelInWorld);
    GameplayAnalytics::Instance(GetEngine())
        .SendLevelStartEvent(report.levelNumber, report.levelLoop, report.levelName);
    UIController* ui = UIController::instance;
    if (ui) {
        ui->GameplayMenu(true);
        // levelProgress counts levels won, so the level being played is one more: after 4 wins the
        // screen gets 5. The saturating sum keeps a huge count from overflowing.
        if (ui->inGameMenu)
            ui->inGameMenu->SetParameters(SaturatingAdd(playerData->levelProgress, 1));
    }
    // With no enemies to kill the reward is left as it was, which also keeps the division away
    // from zero.
    if (LevelController::instance) {
        // Each kill shows its share of the level's money rising from it (a look only).
        if (const int enemies = LevelController::instance->levelKillCount; enemies > 0)
            GetEngine().Module<engine::Presentation>().SetKillReward(CurrentLevelData().moneyDrop /
                                                                     enemies);
        LevelController::instance->startGame = true;
        LevelController::instance->startGameFrame = GetTime().FrameCount(); // runs from the next
    }
    if (ui) ui->MainMenu(false);
}

// Returns true when the win finished the last world. In a table of two worlds with three levels
// each, world 1 level 2 steps to level 3, which is past the end, so it becomes world 2 level 0;
// world 2 is past the end too, so play wraps to world 0. The entry world must be valid, since it
// indexes the table unchecked; levelProgress does not wrap with the worlds.
bool GameCore::AdvanceAfterWin(PlayerData& progress, const std::vector<WorldData>& worlds) {
    const std::size_t world = static_cast<std::size_t>(progress.currentWorldFromPool);
    bool lastWorldDone = false;
    progress.currentLevelInWorld = SaturatingAdd(progress.currentLevelInWorld, 1);
    if (progress.currentLevelInWorld > static_cast<int>(worlds[world].levels.size()) - 1) {
        progress.currentLevelInWorld = 0;
        progress.currentWorldFromPool = SaturatingAdd(progress.currentWorldFromPool, 1);
    }
    if (progress.currentWorldFromPool > static_cast<int>(worlds.size()) - 1) {
        lastWorldDone = true;
        progress.currentWorldFromPool = 0;
    }
    progress.levelProgress = CountWin(progress.levelProgress);
    return lastWorldDone;
}

void GameCore::LevelWasWin() {
    PlayerData& progress = *playerData;
    const LevelData won = CurrentLevelData(); // a copy: the counters move below

    GameplayAnalytics::Instance(GetEngine()).SendLevelFinishEvent("win", 100);
    GetEngine().Module<engine::AudioModule>().PlayNamed("win");
    GetEngine().Module<engine::AudioModule>().PlayNamed("coin");

    if (UIController* ui = UIController::instance) {
        ui->FinishMenu(true);
        // Without a level controller the finish screen shows 0 kills.
        const int kills = LevelController::instance ? LevelController::instance->levelKillCount : 0;
        if (ui->finishMenu) ui->finishMenu->SetParameters(static_cast<float>(won.moneyDrop), kills);
    }

    if (AdvanceAfterWin(progress, worlds)) {
        // The reward belongs to the player from this win on, not from the Next press: it goes
        // into the save below with the wrapped counters, so a game closed on the finish screen
        // still has it. Only its screen waits for Next.
        droppedWeapon = UnlockAndEquipNextWeapon();
        newDropRequired = true;
    }
    // Paid from the copy taken at the top; CurrentLevelData would by now give the next level's
    // reward.
    progress.currentMoney = AddMoney(progress.currentMoney, won.moneyDrop);
    // Saved last, so the moved counters, the unlocked weapon and the money go into one save.
    if (SaveManager::instance) SaveManager::instance->UpdateSavedData();
}

// The fraction is cut off, not rounded: 1 of 3 enemies gives 33. Zero or fewer enemies on the
// level gives 0 instead of a division by zero.
int GameCore::LossPercentComplete(int enemiesKilled, int enemiesOnLevel) noexcept {
    if (enemiesOnLevel <= 0) return 0;
    const float share =
        static_cast<float>(enemiesKilled) / static_cast<float>(enemiesOnLevel) * 100.0f;
    return static_cast<int>(share);
}

// Moves no counter and pays nothing, so CurrentLevelData still names the level that was lost.
void GameCore::LevelWasLose() {
    GameplayAnalytics& analytics = GameplayAnalytics::Instance(GetEngine());
    const int enemiesOnLevel =
        LevelController::instance ? LevelController::instance->levelKillCount : 0;
    analytics.SendLevelFinishEvent(
        "lose", LossPercentComplete(analytics.enemiesKilledOnLevel, enemiesOnLevel));
    GetEngine().Module<engine::AudioModule>().PlayNamed("lose");
    if (UIController::instance) UIController::instance->FailedMenu(true);
}

void GameCore::ProceedToNextLevel() {
    GetLog().Info("{}", toNextLevel);
    // The flag stays set from the first call until the next level has loaded, so pressing again
    // neither reopens the weapon screen nor unloads twice.
    if (toNextLevel) return;
    if (newDropRequired) {
        // LevelWasWin has already unlocked, equipped and saved this weapon; only its screen is
        // left to show. The reference is empty when nothing was locked any more, and then no
        // screen opens.
        if (const WeaponData* weapon = droppedWeapon.Get()) OpenNewWeaponMenu(*weapon);
        droppedWeapon.Reset();
        newDropRequired = false;
    }
    StartRoutine(ToNextLevel());
    toNextLevel = true;
}

engine::Routine GameCore::ToNextLevel() {
    engine::Engine& engine = GetEngine();
    // A second-chance window still counting when its level goes ends without running either
    // callback, so nothing gives the time back: frozen, the waits below for physics steps (and
    // the next level) would never go on.
    if (engine.GetTime().TimeScale() <= 0.0f) {
        GetLog().Info(
            "GameCore: the level was left with time frozen; time runs again for the next one");
        engine.GetTime().SetTimeScale(1.0f);
    }
    if (UIController* ui = UIController::instance; ui && ui->loaderMenu)
        ui->loaderMenu->OpenCloseMenu(true);
    // The base scene becomes the active one before the level's scene is unloaded, so the active
    // scene is not the one going away.
    if (engine::Scene* base = engine.FindSceneByBuildIndex(0)) engine.SetActiveScene(*base);
    const std::shared_ptr<engine::SceneOperation> unload =
        engine.Module<engine::Content>().UnloadSceneAsync(scene);
    while (!unload->IsDone())
        co_await engine::NextPhysicsStep{};
    // The entity world is kept by an engine module, apart from the scene, so it is emptied
    // separately. This must come before the next load, as it would destroy the new level's
    // entities as well.
    CleanWorldFromEntities();
    StartRoutine(LoadingSceneByPlayerSceneID());
}

// The order of allGuns is the order of unlocking: the first entry still locked is the next reward.
// It changes nothing, unlike UnlockAndEquipNextWeapon, which uses the same rule.
WeaponData* GameCore::NextLockedWeapon() const {
    for (const engine::AssetRef<WeaponData>& weapon : allGuns) {
        if (weapon && !weapon->isAvalable) return weapon.Get();
    }
    return nullptr;
}

// Returns the weapon so that the caller can show it later. With entries unlocked, unlocked,
// locked, locked it takes the third. When none is locked it returns an empty reference and leaves
// the equipped weapon as it is.
engine::AssetRef<WeaponData> GameCore::UnlockAndEquipNextWeapon() {
    for (const engine::AssetRef<WeaponData>& weapon : allGuns) {
        if (!weapon || weapon->isAvalable) continue;
        playerData->currentWeapon = weapon;
        weapon->isAvalable = true;
        return weapon;
    }
    return {};
}

void GameCore::OpenNewWeaponMenu(const WeaponData& weapon) {
    UIController* ui = UIController::instance;
    if (!ui) return;
    // The icon is set before the menu is shown, so it does not open with the previous one.
    if (ui->newWeaponMenu) ui->newWeaponMenu->DropWeaponSet(weapon.weaponIcon);
    ui->NewWeaponMenu(true);
    ui->GameplayMenu(false);
}

void GameCore::DropNewWeaponOpenMenuAndEquip() {
    const engine::AssetRef<WeaponData> weapon = UnlockAndEquipNextWeapon();
    if (!weapon) return;
    // Saved before the screen opens, so the weapon is kept even if the game closes while it shows.
    if (SaveManager::instance) SaveManager::instance->UpdateSavedData();
    OpenNewWeaponMenu(*weapon);
}

// Falls back to the first weapon's icon when all are unlocked, and to an empty reference when the
// table or its first entry is empty. Callers must allow for the empty case.
engine::AssetRef<engine::Sprite> GameCore::NextWeaponSprite() {
    if (WeaponData* next = NextLockedWeapon()) return next->weaponIcon;
    GetLog().Info("0");
    if (allGuns.empty() || !allGuns.front()) return {};
    return allGuns.front()->weaponIcon;
}

// Finds the saved weapon by its name, the first match winning. A name not in the table leaves the
// equipped weapon unchanged, so renaming a weapon detaches it from existing saves.
void GameCore::SetMyWeaponAsSaveDataAsks() {
    if (!SaveManager::instance) return;
    const std::string& saved = SaveManager::instance->saveData.playerInfo.currentWeaponName;
    for (const engine::AssetRef<WeaponData>& weapon : allGuns) {
        if (weapon && weapon->weaponName == saved) {
            playerData->currentWeapon = weapon;
            return;
        }
    }
}

// Gives the position of the first DeathBlow found on an enemy in the pattern's first iteration.
// The zero vector means no target was found, and it looks the same as a target at the origin.
engine::Vec3 GameCore::SetAimTarget() {
    LevelController* level = LevelController::instance;
    if (!level) return engine::Vec3{0.0f};
    const int patternIndex = CurrentLevelData().levelPatternID;
    if (patternIndex < 0 || patternIndex >= static_cast<int>(level->levels.size()))
        return engine::Vec3{0.0f};
    const Level& pattern = level->levels[static_cast<std::size_t>(patternIndex)];
    if (pattern.levelIterations.empty()) return engine::Vec3{0.0f};
    for (const engine::Ref<Human>& human : pattern.levelIterations.front().humans) {
        // Empty references and humans who are not enemies are passed over; an enemy without a
        // DeathBlow lets the search go on to the next one.
        if (!human || human->humanType != HumanType::Enemy) continue;
        if (const DeathBlow* spot = human->Object().FindBehaviourInChildren<DeathBlow>())
            return spot->Object().Position();
    }
    return engine::Vec3{0.0f};
}

void GameCore::CleanWorldFromEntities() {
    GetEngine().Module<engine::EntityWorldModule>().GetWorld().DestroyAll();
}

// Brings the saved place into the table before anything indexes with it, and returns false only
// when the table has nothing to play. CurrentLevelData asserts on the same ranges, so this must
// run first after a save is read.
bool GameCore::KeepProgressInWorldTable() {
    // World 0 level 0 is the fallback below, so it is the one entry that has to exist.
    if (worlds.empty() || worlds.front().levels.empty()) {
        GetLog().Error("GameCore: the world table has no level to play; author at least one world "
                       "with one level in the base scene's GameCore");
        return false;
    }
    PlayerData& progress = *playerData;
    const int world = progress.currentWorldFromPool;
    const int level = progress.currentLevelInWorld;
    // Tested first because the level check indexes the table with this world. For example, world 3
    // in a table of two is caught here and goes to the reset.
    const bool worldKnown = world >= 0 && world < static_cast<int>(worlds.size());
    if (worldKnown && level >= 0 &&
        level < static_cast<int>(worlds[static_cast<std::size_t>(world)].levels.size()))
        return true;
    // A save from before the table shrank, or a mangled one: start the worlds again, as after
    // the last world, keeping money, the count of levels won and the weapons.
    GetLog().Error("GameCore: world {} level {} is not in the world table ({} worlds); playing "
                   "world 0 level 0 instead",
                   world, level, worlds.size());
    progress.currentWorldFromPool = 0;
    progress.currentLevelInWorld = 0;
    if (SaveManager::instance)
        SaveManager::instance->UpdateSavedData(); // mended once, not every start
    return true;
}

// ---------------------------------------------------------------- queries

const std::vector<engine::TemplateRef>* GameCore::EmojiPool(std::string_view keyword) const {
    // Matches the exact spelling, and an unknown keyword gives nullptr, which callers must test.
    // The pointer refers to a member, so it is valid only while this GameCore lives.
    if (keyword == "abuse") return &abuseEmojies;
    if (keyword == "free") return &freeEmojies;
    if (keyword == "death") return &deathEmojies;
    if (keyword == "killed") return &killedEnemyEmojies;
    if (keyword == "bully") return &bullyEmojies;
    if (keyword == "hit") return &hitEmojies;
    return nullptr;
}

// Returns a reference into the world table chosen by the current counters. It does not follow them
// when they move, which is why LevelWasWin copies the entry first.
const LevelData& GameCore::CurrentLevelData() const {
    const PlayerData& progress = *playerData;
    ENGINE_ASSERT(progress.currentWorldFromPool >= 0 &&
                      progress.currentWorldFromPool < static_cast<int>(worlds.size()),
                  "GameCore: world {} is not in the world table of {} worlds; fix the PlayerData "
                  "asset or the table",
                  progress.currentWorldFromPool, worlds.size());
    const WorldData& world = worlds[static_cast<std::size_t>(progress.currentWorldFromPool)];
    ENGINE_ASSERT(progress.currentLevelInWorld >= 0 &&
                      progress.currentLevelInWorld < static_cast<int>(world.levels.size()),
                  "GameCore: level {} is not in world {} of {} levels; fix the PlayerData asset or "
                  "the table",
                  progress.currentLevelInWorld, progress.currentWorldFromPool, world.levels.size());
    return world.levels[static_cast<std::size_t>(progress.currentLevelInWorld)];
}

} // namespace game
