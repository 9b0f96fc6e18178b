#pragma once
// The hostile character: waits in its wave until the player reaches it, walks up on its own
// ground level and, while the level has not ended, strikes once it has stood within reach for
// attackSpeed seconds. It dies from any hit, from falling, from passing the player along x and
// in a kill zone; on death it drops its gun, bursts into voxel cubes and its object goes.

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/characters/human.h"

namespace engine {
class Collider;
class RigidBody;
} // namespace engine

namespace game {

class Enemy : public Human {
public:
    // --- Enemy Data ---
    float attackDamage = 5.0f; ///< nothing reads it; a blow always passes 1000
    float attackSpeed = 3.0f;  ///< game seconds within reach before the blow; never restored
    engine::Ref<engine::Collider> mainCollider; ///< watched for falls; the one a kill zone sees
    engine::TemplateRef entityCubeDeathModel;   ///< nothing reads it
    engine::Vec3 offset{0.0f};                  ///< added to the position of the voxel figure
    bool inMove = false;                        ///< walking towards the player; nothing reads it
    engine::Ref<engine::RigidBody> myGun;       ///< the gun in the hand, kinematic until let go
    engine::Ref<engine::SceneObject> windUpArm; ///< shown raised while the blow comes (look only)
    float dodgeWidth = 0.0f;  ///< units it sidesteps to either side while it walks; 0: straight
    float dodgePeriod = 2.0f; ///< seconds of one weave from side to side and back

    /// One frame of the approach and the blow, then the side check.
    void MoveToPlayerAndAttack();
    [[nodiscard]] bool IsEnemy() const noexcept override { return true; }
    /// Dies (once: gun, kill count, voxel burst, removal) and reports to the level.
    void GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                const engine::Vec3& forceDirection) override;

    // --- read-only state (tests) ---
    [[nodiscard]] float MyDefaultY() const noexcept { return myDefaultY; }
    [[nodiscard]] bool WasDead() const noexcept { return wasDead; }

    // --- hooks ---
    void StartStep() override;
    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

    /// Units below its start height at which an enemy counts as fallen.
    static constexpr float FallDepth = 6.0f;
    /// Game seconds a survived hit would keep an enemy down (no hit is survived).
    static constexpr float HitAwakeSeconds = 3.0f;
    /// Degrees added to the body's heading for the voxel figure, which faces the other way.
    static constexpr float VoxelHeadingTurn = 180.0f;

private:
    void HeightControl();
    void AttackPlayer();
    void ReleaseGun();
    void Explode(const engine::Vec3& blow);
    /// The way the killing blow travelled, level: from the struck spot's side for a headshot,
    /// else from the player's character; zero when neither is known.
    [[nodiscard]] engine::Vec3 BlowDirection(bool headshot,
                                             const engine::Vec3& forceDirection) const;
    /// One frame of the walk to `goal`, weaving aside by `dodgeWidth` (fading out near reach);
    /// true, with no step, once within reach.
    bool StepTowards(const engine::Vec3& goal);

    float hitAwakeTimer = 0.0f; ///< set by a survived hit; nothing reads it
    float myDefaultY = 0.0f;    ///< world height of the main collider's object at the start
    bool wasDead = false;       ///< the death steps have run
    float strikeSeconds = 0.0f; ///< attackSpeed at the blow's first frame: the wind-up's length
    engine::Ref<engine::Behaviour> bodyExplodeScript; ///< nothing uses it

    float dodgeClock = 0.0f;       ///< game seconds spent weaving, the sidestep's phase
    engine::Vec3 dodgeShift{0.0f}; ///< the sidestep laid over the walk this frame
};

} // namespace game
