#pragma once
// Every weapon template's behaviour. Released by the player's character, the weapon spins its
// model and steps towards its target point (or a body part) each frame. What it touches decides
// the rest: an explosive goes off; a character is hit (effect, haptic pulse, sound, hit count,
// a killing blow); a loose object tagged "Active" is knocked away. A weapon sticks in whatever
// character or object it hit, unless it pierces: then it passes through that many enemies and
// flies on in a straight line. One that reaches its point untouched rests there for 15 s. While
// it is still held in the hand it touches nothing. Each template sets how it is thrown (speed,
// spin) and how many enemies one blade strikes; the defaults are the plain knife's.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/time/routine.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider;
class SceneObject;
} // namespace engine

namespace game {

class Character;
class WeaponDouble;

class WeaponLogic final : public engine::Behaviour {
public:
    // --- fields ---
    engine::TemplateRef particle; ///< the hit effect, created where a character is hit
    float damage = 0.0f;          ///< of an ordinary hit; set from the catalog on release
    engine::Vec3 target{0.0f};    ///< point mode: where to fly; zero means no target
    engine::Ref<engine::SceneObject> specificTarget; ///< specific mode: the body part to fly at
    bool throwRequired = false;             ///< set on release: it flies (until ended) and touches
    float speed = 0.0f;                     ///< units per second; 85 from the player's release
    engine::Ref<WeaponDouble> weaponDouble; ///< set on the first weapon of a pair

    // --- how this weapon is thrown (authored on the template) ---
    float throwSpeed = DefaultThrowSpeed; ///< units per second given to `speed` on release
    int pierce = 0; ///< enemies a blade passes through before it sticks in the next character
    float spinSpeed = SpinDegreesPerSecond;  ///< degrees per second the model turns in flight
    engine::Vec3 spinAxis = engine::WorldUp; ///< the model turns about this axis of its parent

    // --- targets ---
    /// Flies at body part `tg`, struck by the aiming ray at `hitPoint`.
    void SetSpecificTarget(engine::SceneObject& tg, const engine::Vec3& hitPoint);
    /// Back to point mode.
    void UnsetSpecific();
    /// Takes `setScale` as its local scale once the current frame has ended.
    void DelayedScaleSet(const engine::Vec3& setScale);

    // --- read-only state (tests) ---
    [[nodiscard]] bool Ended() const noexcept { return ended; }
    [[nodiscard]] bool IsSpecific() const noexcept { return isSpecific; }
    [[nodiscard]] const engine::Vec3& Hit() const noexcept { return hit; }
    /// Enemies this blade has passed through so far.
    [[nodiscard]] int Pierced() const noexcept { return static_cast<int>(struck.size()); }

    // --- hooks ---
    void StartStep() override;
    void FrameStep() override;
    void WhenTriggerEntered(engine::Collider& other) override;
    void WhenCollided(engine::SceneObject& other) override;
    void Fields(engine::FieldVisitor& v) override;
    void CheckBuilt(engine::ContentCheck& check) const override;

    /// Game seconds an arrived weapon rests before it is removed.
    static constexpr double RemoveAfterSeconds = 15.0;
    /// Units from the target point at which a flight counts as arrived.
    static constexpr float ArrivalDistance = 0.5f;
    /// Degrees per second the model spins about its own y axis in flight, by default.
    static constexpr float SpinDegreesPerSecond = 550.0f;
    /// Units per second of a thrown weapon, by default.
    static constexpr float DefaultThrowSpeed = 85.0f;
    /// Units past its last point a piercing blade flies on (out of the arena, as from a miss).
    static constexpr float PierceReach = 1000.0f;
    /// Impulse, kg·units/s, given to a loose object along the weapon's forward direction.
    static constexpr float KnockImpulse = 100.0f;

private:
    void Throw();
    void MoveToPos(const engine::Vec3& pos);
    /// Removal in 15 s, a grenade's blast, and the end of the flight.
    void FinishFlight();
    void SpawnHitParticle(const engine::Vec3& hitPos);
    /// Sticks the weapon in `g`: its own colliders off, attached to `g`, flight ended.
    void EndLogic(engine::SceneObject& g);
    /// After a blow on an enemy it passes through: on in a straight line along its flight.
    void FlyOnThrough(Character& passed);
    engine::Routine DelayScaleRoutine(engine::Vec3 setScale);

    engine::Vec3 hit{0.0f};                 ///< where the aiming ray struck the body part
    engine::Vec3 hitOnPart{0.0f};           ///< that point in the part's own space: flown at
    engine::Vec3 aimPoint{0.0f};            ///< the part's last place: on to it if the part goes
    bool isSpecific = false;                ///< fly at specificTarget
    bool ended = false;                     ///< stuck or arrived
    engine::Ref<engine::SceneObject> child; ///< the spinning model: the first child
    std::uint64_t reachedAtStep =
        0; ///< physics step count + 1 when it came near its part; 0: not yet
    std::vector<engine::Ref<Character>> struck; ///< enemies passed through: each struck once
};

} // namespace game
