#pragma once
// What every character of a level shares (enemies, hostages and the player's character): its
// kind, its life flag, walking and turning, the smoothed "speed" animation value, the ragdoll
// fall, the death look and emoji raised over its head. Enemy, Hostage and Player derive from it.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/scene/scene_object.h"
#include "engine/time/routine.h"
#include "game/records/character.h"
#include "game/records/human_type.h"
#include "game/weapons/death_blow.h"

#include <string_view>
#include <vector>

namespace engine {
class AnimationController;
class Camera;
class MeshRenderer;
struct Material;
} // namespace engine

namespace game {

class Human : public Character {
public:
    // --- Human Info ---
    HumanType humanType = HumanType::Hostage;      ///< overwritten by each kind in its start step
    engine::Ref<engine::AnimationController> anim; ///< receives "speed"; switched off by a fall
    bool playerInRange = false;                    ///< the player has reached this character's wave
    float maxHealth = 100.0f;                      ///< health given in the start step
    float speed = 5.0f;                            ///< walking speed, units per second
    float lerpSpeed = 7.0f;                        ///< turning rate while walking, per second
    float distanceRangeMove = 2.0f; ///< units: how close an enemy comes before it strikes
    int currentState = 0;           ///< nothing uses it
    bool alive = false;             ///< true from the start step until the character dies

    // --- Hostage Data ---
    bool isFree = false;     ///< a hostage whose wave was cleared; shows its relief once
    bool evacuation = false; ///< set on every hostage when the level is won

    // --- Death Materials ---
    std::vector<engine::Ref<engine::MeshRenderer>>
        meshes;                                         ///< the body's renderers for the death look
    engine::AssetRef<engine::Material> myDeathMaterial; ///< a dead body's material; none: unchanged

    // --- Emojies ---
    engine::Ref<engine::SceneObject> emojiSpawnPos; ///< anchor over the head for emoji copies
    bool actEnded = false; ///< a hostage has shown the emoji of its present state

    // --- shared operations ---
    /// A hit: every kind replaces it. The base version kills at any damage and reports the
    /// death to the level. `weaponObj` is destroyed by a rescued fatal hit when set.
    void GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                const engine::Vec3& forceDirection) override;
    [[nodiscard]] HumanType Kind() const noexcept override { return humanType; }
    /// One frame of walking towards `position` at `speed` units per second, turning towards it;
    /// true (and nothing moves) when already within `distanceRange` units.
    bool MoveToPosition(const engine::Vec3& position, float speed, float distanceRange);
    /// Target of the "speed" parameter: 0 standing, 0.5 or 1 moving.
    void SetAnimationSpeed(float value) noexcept { animT = value; }
    /// Moves the smoothed value one frame time towards the target and sends it as "speed".
    void AnimationSpeedControl(engine::AnimationController* controller);
    /// The ragdoll fall: the animation lets go of the body and the body is pushed back.
    void LieDown() { Fall(); }
    /// Gives the body's renderers the death material (first slot only).
    void DeathMaterialSet();
    /// Creates a random emoji of the pool named by `action` under the anchor, turned to face the
    /// camera the player's character carries for as long as it shows (away from the character
    /// itself when it has no camera). Unknown keywords (case counts) and a missing game core do
    /// nothing.
    void SpawnEmoji(std::string_view action);
    /// The wave was cleared: the hostage shows its relief at its next frame step.
    void SetFree() noexcept {
        isFree = true;
        actEnded = false;
    }

    // --- read-only state (tests, developer panel) ---
    [[nodiscard]] float AnimT() const noexcept { return animT; }
    [[nodiscard]] float AnimationTimer() const noexcept { return animationTimer; }
    [[nodiscard]] float Health() const noexcept { return health; }
    [[nodiscard]] bool WasHit() const noexcept { return wasHit; }

    // --- hooks ---
    void StartStep() override; ///< alive, full health
    void FrameStep() override; ///< smoothing of "speed"
    void Fields(engine::FieldVisitor& v) override;

    /// Impulses of the ragdoll fall, kg·units/s along the character's up and against its facing.
    static constexpr float FallUpImpulse = 500.0f;
    static constexpr float FallBackImpulse = 700.0f;

protected:
    float health = 0.0f; ///< set to maxHealth in the start step; nothing reads it
    float timer = 0.0f;  ///< the player's countdown to its next weapon, seconds
    bool getUp = false;  ///< cleared by a survived hit; nothing reads it
    bool wasHit = false; ///< an enemy that was hit and lived no longer approaches

private:
    void Fall();

    bool permanentOpen = false;  ///< nothing uses it
    float animT = 0.0f;          ///< target of "speed"
    float animationTimer = 0.0f; ///< the smoothed value sent as "speed"
    engine::RoutineId up;        ///< nothing uses it
};

/// The character a collider belongs to: the Human on its object or its nearest parent.
[[nodiscard]] Human* FindHuman(const engine::SceneObject& part);

/// Keeps an emoji turned to the camera, as the picture billboards are drawn: its face parallel
/// to the screen and upright with the view, whichever way the character under it turns and the
/// camera moves. Added to each emoji copy as it is created.
class FaceCamera final : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> camera; ///< the camera the level is seen through

    /// Turns the emoji now; the emoji templates face along their backward axis.
    void Turn();

    /// After the frame's moves (the character's walk, the camera carried along the path).
    void AfterFrameStep() override { Turn(); }
};

} // namespace game
