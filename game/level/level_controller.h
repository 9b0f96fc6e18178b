#pragma once
// Runs one level scene: lays out the pattern the player is at, carries the player from stop to
// stop, turns taps into throws, counts kills and hits, and ends the level with a win (after the
// hostages are evacuated) or a loss, reported to the game core.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/time/routine.h"
#include "game/level/level.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace game {

class Human;
class Player;
class RescueHelicopter;

class LevelController final : public engine::Behaviour, public LevelEvents {
public:
    // --- the one instance ---
    /// The controller of the loaded level; set when created, cleared when it goes. The
    /// characters and weapons reach it through LevelEvents.
    static inline InstanceSlot<LevelController> instance{"LevelController::instance"};
    /// What a level scene holds for the world table (engine::ContentCheck::Offer).
    static constexpr std::string_view LevelPatternKind = "level pattern";

    // --- fields ---
    bool startGame = false;           ///< the level runs while true
    std::uint64_t startGameFrame = 0; ///< frame in which the start control set startGame
    engine::Ref<Player> player;       ///< authored: the player's character in this scene
    std::vector<Level> levels;        ///< authored: the patterns of this scene
    int currentLevel = 0;             ///< index in `levels` of the pattern played
    float time = 0.0f;                ///< parameter of the curve flight in progress
    int levelKillCount = 0;           ///< enemies in every wave of the pattern
    int weaponHitCount = 0;           ///< weapon hits counted for the "hit" emoji

    // --- set-up ---
    /// Counts the enemies of every wave of the current pattern into levelKillCount.
    void CalculateEnemiesOnLevel();
    /// Places a copy of the pattern's entity floor template at its land, if it has one.
    void CreateEntityLand(const Level& lvl);
    /// Gives every wave without a positive playerSpeed the player's speed.
    void CalculateBasicLevelParameters();
    /// Every character of the current pattern still there, wave by wave.
    [[nodiscard]] std::vector<Human*> HumansOnLevel() const;
    /// The enemies of the current wave, destroyed ones included (as gone references).
    [[nodiscard]] std::vector<engine::Ref<Human>> EnemiesOnIteration() const;

    // --- progress and camera path ---
    /// Waits 0.3 s of game time, then shows the aim hint over the first target.
    engine::Routine StartAimTargetWithTimepass();
    /// Feeds the in-game progress bar (every frame, also before the level runs).
    void ControlOfGameplayUIProgress();
    /// One frame of the wave progression: walk to the stop, wake the wave, pause, walk the move
    /// points, walk or fly on, and after the last wave walk to the evacuation point.
    void LevelProgressController();
    /// While enemies are in range, turns the player towards their centre.
    void ControlOfWherePlayerLookingDuringMovementAndAttack();
    /// One step of a curve flight of `current` from `start` to `endTarget`, raised by `curve`;
    /// true when the flight parameter has reached the curve's last key.
    bool FlyBYCurve(engine::SceneObject& current, float speed, const engine::Vec3& start,
                    const engine::SceneObject& endTarget, const engine::AnimationCurve& curve);
    /// Seventy percent of the way across the box around the living targets.
    [[nodiscard]] engine::Vec3
    FindCenterOfObjects(const std::vector<engine::Ref<Human>>& targets) const;
    /// The enemy lies within `requiredAngle` degrees of the player's forward direction.
    [[nodiscard]] bool EnemyIsOnSight(const Human* enemy, float requiredAngle) const;

    // --- aim and throw ---
    /// A tap this frame becomes a throw at the body part, point or sky under the finger, unless
    /// a control took the press.
    void AttackController();
    /// The player's character has created a new weapon in its hand.
    void PlayerWeaponJustSpawned() override;

    // --- level end ---
    /// A character was hit or died (or nothing, on the first arrival at a stop).
    void CalculateKills(Character* killed) override;
    /// Counts a weapon hit; every fifth shows the "hit" emoji on the character struck.
    void HumanWeaponHitEmoji(Character& hitted) override;
    /// Ends the level as won and starts the evacuation; nothing once the level has ended.
    void Win();
    /// Ends the level as lost; nothing once the level has ended (a win under way stands).
    void Lose() override;
    [[nodiscard]] bool LevelHasEnded() const noexcept override { return levelEnded; }
    /// The authored `player`, or nullptr once it is gone.
    [[nodiscard]] Character* PlayerCharacter() const override;
    /// Flies the surviving hostages out one by one, then reports the win. Where the pattern's
    /// land holds a RescueHelicopter, each climbs its rope over the pad instead of flying.
    engine::Routine WinLevelEndLogic();
    /// The helicopter under the current pattern's land, or nullptr.
    [[nodiscard]] RescueHelicopter* PatternHelicopter();

    // --- read-only state (tests, developer panel) ---
    [[nodiscard]] int CurrentIteration() const noexcept { return currentIteration; }
    [[nodiscard]] int CurrentMovePoint() const noexcept { return currentMovePoint; }
    [[nodiscard]] float ToTheNextPositionTimer() const noexcept { return toTheNextPositionTimer; }
    [[nodiscard]] bool EnemiesInRange() const noexcept { return enemiesInRange; }
    [[nodiscard]] int CurrentKilled() const noexcept { return currentKilled; }
    [[nodiscard]] int ISeeYouEnemy() const noexcept { return iSeeYouEnemy; }
    [[nodiscard]] engine::SceneObject* SpawnFloorLevel() const noexcept {
        return spawnFloorLevel.Get();
    }
    [[nodiscard]] Level& CurrentPattern();
    /// The wave being played, or nullptr once every wave is done.
    [[nodiscard]] LevelInfo* CurrentWave();

    // --- hooks ---
    void WhenCreated() override;    ///< the level's set-up
    void StartStep() override;      ///< starts the aim hint
    void AfterFrameStep() override; ///< the level's per-frame step
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;
    /// Its scene holds its patterns ("level pattern"): the world table's levels are matched
    /// against them before the scene runs.
    void CheckBuilt(engine::ContentCheck& check) const override;

private:
    /// Sends the pattern's helicopter (if any) to hover over the pick-up point.
    void CallInHelicopter();
    /// One step of a hostage's climb from `from` up the helicopter's rope; true once aboard.
    bool ClimbRope(engine::SceneObject& body, const engine::Vec3& from,
                   const RescueHelicopter& lift, const engine::AnimationCurve& curve);

    int currentIteration = 0;                   ///< current wave; the wave count once all are done
    int currentMovePoint = 0;                   ///< next move point of the current wave
    float toTheNextPositionTimer = 1.0f;        ///< seconds of pause left after a wave is cleared
    int currentKilled = 0;                      ///< enemy deaths counted for the "killed" emoji
    int iSeeYouEnemy = 0;                       ///< enemies counted for the "bully" emoji
    bool enemiesInRange = false;                ///< the player faces the current wave's enemies
    bool levelLaunch = false;                   ///< cleared on a win and a loss; nothing reads it
    bool levelEnded = false;                    ///< the first Win or Lose has run
    bool helicopterCalled = false;              ///< the pattern's helicopter was sent for
    [[maybe_unused]] bool bonusesShown = false; ///< nothing uses it
    engine::Ref<engine::SceneObject> spawnFloorLevel; ///< the entity floor copy of this pattern
    std::function<void()> dualWeaponAction;           ///< run when a weapon is created; never set

    /// Sends the wave's waiting enemies after the player until `comeAtOnce` of them walk.
    static void WakeEnemies(LevelInfo& wave);
};

} // namespace game
