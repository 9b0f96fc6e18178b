#pragma once
// The game's flow between levels: start-up, loading the level scene of the current world and
// level behind the fade overlay, starting a level, the win and loss bookkeeping, weapon
// hand-outs and the move to the next (or the same) level. Lives in the base scene.

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"
#include "engine/render_data/material.h"
#include "engine/scene/behaviour.h"
#include "engine/time/routine.h"
#include "engine/ui/sprite.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"
#include "game/records/player_data.h"
#include "game/records/weapon_data.h"
#include "game/records/world_data.h"

#include <string_view>
#include <vector>

namespace game {

class GameCore final : public engine::Behaviour, public GameRecords, public GameFlow {
public:
    // --- the one instance ---
    /// Set when its object is created, cleared when it goes; the flow's top layer (the app, the
    /// developer panel) reaches GameCore here, the layers below through GameRecords and GameFlow.
    static inline InstanceSlot<GameCore> instance{"GameCore::instance"};

    // --- progress and catalog (authored) ---
    engine::AssetRef<PlayerData> playerData;           ///< the run-time progress
    std::vector<WorldData> worlds;                     ///< the world table
    std::vector<engine::AssetRef<WeaponData>> allGuns; ///< the catalog, in unlock order
    std::vector<engine::AssetRef<engine::Material>>
        hostageMaterials;                                           ///< authored; nothing reads it
    std::vector<engine::AssetRef<engine::Material>> enemyMaterials; ///< authored; nothing reads it

    // --- emoji pools, picked by keyword (see EmojiPool) ---
    std::vector<engine::TemplateRef> abuseEmojies;       ///< "abuse"
    std::vector<engine::TemplateRef> freeEmojies;        ///< "free"
    std::vector<engine::TemplateRef> deathEmojies;       ///< "death"
    std::vector<engine::TemplateRef> bullyEmojies;       ///< "bully"
    std::vector<engine::TemplateRef> killedEnemyEmojies; ///< "killed"
    std::vector<engine::TemplateRef> hitEmojies;         ///< "hit"

    // --- the flow ---
    /// Opens the loading screen and starts loading the current level's scene.
    void InitialLaunch();
    /// Covers the screen, loads the scene of the current world and level additively, makes it
    /// active, uncovers the screen and opens the main menu with the level bar.
    engine::Routine LoadingSceneByPlayerSceneID();
    /// The start control was pressed: reports the level start and lets the level run.
    void ActivateGameLevel() override;
    /// The level was won (hostages evacuated): reports it, opens the finish screen, advances
    /// the world and level counters, pays the level's money (both saturating) and saves. The win
    /// that completes the last world also unlocks and equips the next weapon before that save; its
    /// screen waits for Next.
    void LevelWasWin() override;
    /// The level was lost: reports the share of enemies killed and opens the failed screen.
    void LevelWasLose() override;
    /// Next (or return) was pressed: shows the weapon the last win handed out, if any, and
    /// moves on. A press while a move is under way is ignored.
    void ProceedToNextLevel() override;
    /// Unloads the level scene, empties the entity world and loads the current level's scene.
    engine::Routine ToNextLevel();
    /// Unlocks and equips the first weapon not yet available, saves and shows it.
    void DropNewWeaponOpenMenuAndEquip();
    /// Unlocks and equips the first weapon not yet available, without saving or showing it;
    /// an empty reference (and nothing changes) when every weapon is available.
    engine::AssetRef<WeaponData> UnlockAndEquipNextWeapon();
    /// Icon of the next weapon to unlock; the first weapon's when every one is available.
    [[nodiscard]] engine::AssetRef<engine::Sprite> NextWeaponSprite() override;
    /// Equips the catalog weapon whose name the save holds (needs SaveManager).
    void SetMyWeaponAsSaveDataAsks() override;
    /// World position of the vital spot of the first enemy of the first wave of the current
    /// level's pattern; zero when there is none.
    [[nodiscard]] engine::Vec3 SetAimTarget() override;
    /// Destroys every entity of the entity world (voxel fragments, the entity floor).
    void CleanWorldFromEntities();

    // --- queries ---
    /// The emoji pool of `keyword` ("abuse", "free", "death", "killed", "bully", "hit"; exact
    /// case), or nullptr for any other word.
    [[nodiscard]] const std::vector<engine::TemplateRef>*
    EmojiPool(std::string_view keyword) const override;
    /// The run-time progress, or nullptr when none is set.
    [[nodiscard]] PlayerData* Progress() const override { return playerData.Get(); }
    [[nodiscard]] const std::vector<engine::AssetRef<WeaponData>>& Catalog() const override {
        return allGuns;
    }
    /// The LevelData of the current world and level. The loading routine has put the progress
    /// back in the table (KeepProgressInWorldTable) before anything asks.
    [[nodiscard]] const LevelData& CurrentLevelData() const;
    /// The last world was just completed: the next proceed shows the weapon it handed out.
    [[nodiscard]] bool NewDropRequired() const noexcept { return newDropRequired; }
    /// A move to the next (or the same) level is under way.
    [[nodiscard]] bool MovingToNextLevel() const noexcept override { return toNextLevel; }
    /// Build index of the level scene loaded last.
    [[nodiscard]] int LoadedSceneIndex() const noexcept { return scene; }

    // --- the bookkeeping rules, on their own ---
    /// Advances world and level after a win of the level `progress` stands at, wrapping at the
    /// end of a world and of the table, and counts the win; true when the last world was
    /// completed (world and level are then back at 0).
    static bool AdvanceAfterWin(PlayerData& progress, const std::vector<WorldData>& worlds);
    /// The integer part of killed / on level × 100 in single precision; 0 without enemies.
    [[nodiscard]] static int LossPercentComplete(int enemiesKilled, int enemiesOnLevel) noexcept;

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;
    /// The progress asset is set; every world has a level; every level's scene is a level scene
    /// of the build list holding the pattern the level plays (its place in the world) and the
    /// one its aim hint reads (levelPatternID).
    void CheckBuilt(engine::ContentCheck& check) const override;

    /// Moves a progress that names a world or level the table does not have (a save made before
    /// the table shrank) back to world 0, level 0, with an error-log line. False, with an
    /// error-log line, when the table has no level at all.
    bool KeepProgressInWorldTable();

private:
    /// The first catalog weapon not yet available, or nullptr.
    [[nodiscard]] WeaponData* NextLockedWeapon() const;
    /// Shows `weapon` on the new-weapon screen over the in-game screen.
    void OpenNewWeaponMenu(const WeaponData& weapon);

    /// Set by the win completing the last world, cleared by the next proceed. Only the screen
    /// waits on it: the weapon itself was unlocked, equipped and saved with that win.
    bool newDropRequired = false;
    engine::AssetRef<WeaponData> droppedWeapon; ///< handed out by that win; none if none was left
    bool toNextLevel = false; ///< a move is under way: set on proceed, cleared once loaded
    int scene = 0;            ///< build index of the level scene now loaded
};

} // namespace game
