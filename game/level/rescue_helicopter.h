#pragma once
// The helicopter that lifts the hostages out at a level's end: it waits where it is placed, comes
// to hover over the pick-up pad when called, lets its rope down for the hostages to climb, and
// flies off nose first (the way it was placed facing) once the last one is aboard.

#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class RescueHelicopter final : public engine::Behaviour {
public:
    enum class Phase {
        Waiting,  ///< at its placed pose, rope up
        Coming,   ///< flying to hover over the pad
        Hovering, ///< over the pad; the rope is let down, then held at the pad
        Leaving,  ///< reeling the rope in and flying away
        Gone,     ///< far away: its object is switched off
    };

    // --- authored ---
    engine::Ref<engine::SceneObject> rope;          ///< a unit box hanging from the cabin floor
    engine::Ref<engine::ParticleSystem> downwash;   ///< dust off the pad while it hovers; optional
    engine::Ref<engine::ParticleSystem> boardFlash; ///< a burst as each one boards; optional
    float hoverHeight = 4.0f;   ///< units above the pad of the helicopter's origin while it hovers
    float hoverTurn = 90.0f;    ///< degrees it turns about the vertical while coming in (side on)
    float ropeTop = -0.9f;      ///< height of the rope's upper end in the helicopter's own space
    float ropeSpeed = 8.0f;     ///< units per second the rope is let down and reeled in
    float comeSeconds = 2.2f;   ///< flight from its placed pose to over the pad
    float leaveSpeed = 16.0f;   ///< top speed flying away, units per second
    float goneDistance = 90.0f; ///< units from the pad at which it is switched off

    // --- the level's evacuation ---
    /// Sends it to hover over `pad` (a point on the ground); later calls change nothing.
    void CallIn(const engine::Vec3& pad);
    /// Hovering with the rope let down to the pad: a hostage can climb it.
    [[nodiscard]] bool RopeIsDown() const noexcept;
    /// World position of the rope's lower end and of its upper end (the cabin floor).
    [[nodiscard]] engine::Vec3 RopeFoot() const;
    [[nodiscard]] engine::Vec3 RopeHold() const;
    /// One more hostage is in: a burst at the cabin floor, and the cabin dips under the weight.
    void TakeAboard();
    /// Reels the rope in and flies away, from whatever it was doing.
    void FlyOff();

    // --- read-only state ---
    [[nodiscard]] Phase CurrentPhase() const noexcept { return phase; }
    [[nodiscard]] int Aboard() const noexcept { return aboard; }
    [[nodiscard]] float RopeLength() const noexcept { return ropeLength; }

    // --- hooks ---
    void StartStep() override;
    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    void Come(float dt);
    void Hover(float dt);
    void Leave(float dt);
    void LetRopeDown(float dt);
    /// Places the body at `position`, pitched by `pitchDegrees` (nose down when positive).
    void Pose(const engine::Vec3& position, float pitchDegrees);
    void ShowRope();

    static constexpr float RopeUp = 0.35f; ///< length of the rope rolled up under the cabin

    Phase phase = Phase::Waiting;
    engine::Vec3 home{0.0f}; ///< placed position, taken at the start step
    engine::Quat homeRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 pad{0.0f};       ///< the ground point it was called to
    engine::Vec3 leaveFrom{0.0f}; ///< where the flight away began
    float clock = 0.0f;           ///< seconds into the current phase
    float ropeLength = RopeUp;    ///< units
    float dip = 0.0f;             ///< units the cabin sinks under a new weight, springing back
    float dipSpeed = 0.0f;
    float leaveSpeedNow = 0.0f;
    float yaw = 0.0f;      ///< degrees turned from the placed heading about the vertical
    float leaveYaw = 0.0f; ///< the turn it had when it began to leave
    int aboard = 0;
};

} // namespace game
