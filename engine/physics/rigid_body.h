#pragma once
// A rigid body: makes its object, with the colliders on it and on its children that have no
// nearer body, one moving solid. A dynamic body is moved by the simulation and writes its
// placement back to its object; a kinematic body follows its object, which game code (or an
// animation controller) moves.

#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <optional>

namespace engine {

class PhysicsWorld;

namespace physics_internal {
struct BodyEntry;
}

class RigidBody final : public Behaviour {
public:
    ~RigidBody() override;

    // --- authored ---
    float mass = 1.0f;         ///< kg; must be positive for a dynamic body
    float drag = 0.0f;         ///< share of linear speed lost per second, 0..1
    float angularDrag = 0.05f; ///< share of turning speed lost per second, 0..1
    bool useGravity = true;
    bool isKinematic = false; ///< follows its transform instead of being simulated
    /// A kinematic body's move between two steps is swept, so a fast one (a thrown weapon moved
    /// by code) still reports the triggers on its path. Turn off for bodies that never move fast;
    /// call Teleported() after putting one somewhere new.
    bool sweepMoves = true;
    /// The body may go to sleep once it has moved slower than this (units/s) and turned slower
    /// than `sleepTurning` (radians/s) for 2 s, with all it touches or is joined to. A ragdoll's
    /// light limbs tremble on their joints a little; they need higher thresholds than a box.
    float sleepSpeed = 0.8f;
    float sleepTurning = 1.0f;

    // --- mode ---
    [[nodiscard]] bool IsKinematic() const noexcept { return isKinematic; }
    /// Switches between following the transform (true) and being simulated (false); takes
    /// effect at the next physics step.
    void SetKinematic(bool value) noexcept { isKinematic = value; }
    /// Simulated: not kinematic and not driven by an animation controller.
    [[nodiscard]] bool IsSimulated() const noexcept {
        return !isKinematic && animationDrivers == 0;
    }

    // --- driven by animation ---
    /// An enabled animation controller that poses this body's object calls this; while at least
    /// one does, the body follows the pose like a kinematic body.
    void AddAnimationDriver() noexcept { ++animationDrivers; }
    /// The controller was disabled (or went away): with no driver left the simulation takes the
    /// body over at the next step — the ragdoll fall.
    void RemoveAnimationDriver();
    [[nodiscard]] bool IsDrivenByAnimation() const noexcept { return animationDrivers > 0; }

    // --- motion ---
    /// An instant change of momentum in kg·units/s through the centre of mass: the velocity
    /// changes by impulse / mass. Does nothing to a body that is still kinematic at the next step.
    void AddImpulse(const Vec3& impulse);
    /// Linear velocity in units/s (for a kinematic body: its last step's motion).
    [[nodiscard]] Vec3 Velocity() const;
    void SetVelocity(const Vec3& unitsPerSecond);
    /// Angular velocity in radians/s about the world axes.
    [[nodiscard]] Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& radiansPerSecond);
    /// The simulation has put the body to rest (it wakes on contact or impulse).
    [[nodiscard]] bool IsSleeping() const;
    void WakeUp();
    /// The object was put somewhere new on purpose: the next step places a kinematic body there
    /// without sweeping the way in between.
    void Teleported() noexcept { skipNextSweep = true; }

    /// Known to the physics world: enabled on an active object (and the first body on it).
    [[nodiscard]] bool IsRegistered() const noexcept { return entry != nullptr; }

    // --- hooks ---
    void WhenEnabled() override;
    void WhenDisabled() override;
    void Fields(FieldVisitor& visitor) override;
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

private:
    friend class PhysicsWorld;

    int animationDrivers = 0;   // enabled animation controllers posing this body
    bool skipNextSweep = false; // Teleported() since the last step
    // Motion asked for while the simulation could not take it yet (the body not yet in the
    // world, or switching from kinematic at the next step); applied in order at the next step.
    std::optional<Vec3> pendingVelocity;
    std::optional<Vec3> pendingAngularVelocity;
    Vec3 pendingImpulse{0.0f};
    PhysicsWorld* world = nullptr;                // set while registered
    physics_internal::BodyEntry* entry = nullptr; // the world's record of it, while registered
};

} // namespace engine
