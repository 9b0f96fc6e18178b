#pragma once
// The player's character: holds the equipped weapon in its hand, refills the hand a fixed time
// after each throw, throws on request (at a point or at a struck body part), meets a fatal blow
// with the second-chance window and plays the win effects while hostages are flown out.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/time/routine.h"
#include "game/characters/human.h"
#include "game/records/instance_slot.h"
#include "game/records/weapon_data.h"

#include <vector>

namespace engine {
class AudioSource;
class Camera;
class ParticleSystem;
} // namespace engine

namespace game {

class WeaponDouble;
class WeaponLogic;

class Player : public Human {
public:
    // --- the one instance ---
    /// The player's character; set when its object is created, cleared when it goes.
    static inline InstanceSlot<Player> Current{"Player::Current"};

    // --- fields ---
    engine::Ref<engine::AnimationController> secondAnim; ///< receives "speed" as well
    engine::AssetRef<WeaponData> currentWeapon; ///< created in the hand; re-read from the progress
    engine::Ref<engine::SceneObject> weaponPosition; ///< the hand
    engine::Ref<WeaponLogic> weaponInHands;          ///< the weapon held, or empty
    bool throwWeaponPrepared = false;                ///< a throw was asked for and not yet released
    engine::Ref<engine::Camera> cam; ///< the first camera on the character; the emoji face it

    // --- Sound ---
    engine::Ref<engine::AudioSource> throwSource; ///< on the character's own object: the throw

    // --- Particles ---
    std::vector<engine::Ref<engine::ParticleSystem>> particlesWin; ///< played per evacuated hostage

    // --- the hand ---
    /// Puts the held weapon back on its offset, or counts down and creates the next one: the
    /// weapon of the roulette's bonus while one is in force, else the equipped weapon.
    void SpawnWeapon();
    /// Throws at the world point `pos`; `hitTransform` (the object struck) is only recorded.
    /// Dropped while the hand is empty.
    void ThrowWeapon(const engine::Vec3& pos, engine::SceneObject* hitTransform);
    /// Throws at the body part `pos`, struck at `hitPoint`. Dropped without a part or a weapon.
    void ThrowWeaponSpecific(engine::SceneObject* pos, const engine::Vec3& hitPoint);
    /// Releases a prepared throw; the animation event calls it again and it only logs then.
    void ThrowWeaponAnimationRequired();
    /// Rebuilds the held weapon in place from the weapon of the roulette's bonus, else from
    /// currentWeapon; with an empty hand the weapon is created anew in the hand.
    void UpdateWeaponInHands();
    /// The follow-up throw, 0.2 s (or the pair's delay) after `firstWeaponLogic`, of a copy
    /// flying on past `targetPos`, or at the nearest other enemy within a seeking pair's radius
    /// of it: always for a pair (its second blade leaves the hand then), and for a single
    /// weapon while the roulette's bonus is dualKnife.
    engine::Routine DoubleThrowKnife(engine::Ref<WeaponLogic> firstWeaponLogic,
                                     engine::Vec3 targetPos);

    // --- life ---
    /// A fatal blow: freezes time and asks for the second chance; without a rescue the level is
    /// lost.
    void GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                const engine::Vec3& forceDirection) override;
    /// Plays every win effect, in order.
    void InitParticleShoot();

    // --- struck down ---
    /// The fatal blow throws the character back as a ragdoll: its body parts join the physics
    /// (standing, thrown weapons and taps pass through them) and the animation lets go. While
    /// the second chance freezes the game it goes on falling on real time, behind the window.
    void FallBack();
    /// After a rescue: the parts go back to their authored pose and out of the physics, and the
    /// animation drives them again.
    void StandUp();
    [[nodiscard]] bool IsDown() const noexcept { return down; }

    // --- read-only state (tests) ---
    [[nodiscard]] float Timer() const noexcept { return timer; }
    [[nodiscard]] WeaponDouble* CurrentDoubleWeapon() const noexcept;

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void FrameStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

    /// Units per second of a thrown weapon whose template sets no other (WeaponLogic's
    /// throwSpeed); no weapon of the catalog is slower.
    static constexpr float ThrowSpeed = 85.0f;
    /// Game seconds between a dual throw and its follow-up, for a pair that sets no other
    /// (WeaponDouble's followUpDelay) and for the dual-knife bonus.
    static constexpr float DoubleThrowDelay = 0.2f;
    /// Units past the target the follow-up weapon aims at.
    static constexpr float DoubleThrowReach = 1000.0f;
    /// Push of the fall on the torso, kg·units/s: back against the facing, and a little up. Far
    /// gentler than a hostage's, so that the character folds over in front of its own camera.
    static constexpr float FallBackImpulse = 270.0f;
    static constexpr float FallUpwardImpulse = 90.0f;

private:
    void Throw(const engine::Vec3& pos);
    /// The body parts' colliders take part in the physics (down) or not (standing).
    void PartsTakePart(bool value);
    engine::Routine FallWhileFrozen();

    struct RestPlacement {
        engine::Ref<engine::SceneObject> part; ///< an object with a body part's rigid body
        engine::Vec3 position{0.0f};           ///< its local placement as authored
        engine::Quat rotation = engine::IdentityRotation;
    };
    std::vector<RestPlacement> restPose; ///< taken as the copy is created, before it moves
    bool down = false;                   ///< lying as a ragdoll

    engine::Vec3 throwPos{0.0f};                   ///< where the prepared throw aims
    engine::Ref<WeaponDouble> currentDoubleWeapon; ///< the pair holder of the weapon last thrown
};

/// The player's character of the level now loaded (the level's `player`), or nullptr.
[[nodiscard]] Player* LevelPlayer();

} // namespace game
