#pragma once
// Joints: a joint on a bone's object ties that object's rigid body to another body (by default
// the nearest body above it, the parent bone's) at an anchor, within limits — a ball-and-socket
// with a cone and a twist limit (necks, shoulders, hips) or a hinge with an angle range (elbows,
// knees). A character's bone bodies joined this way make its ragdoll.
//
// The limits are measured from the rest pose: the placement of the joint's object relative to
// the connected body's object when the joint is first enabled (a fresh template copy, before any
// animation). The physics world makes the joint when both bodies are in the simulation and at
// least one of them is simulated (two bodies that follow their transforms need nothing of it),
// and removes it when either goes.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace engine {

class BehaviourRegistry;
class PhysicsWorld;
class RigidBody;

namespace physics_internal {
struct JointEntry;
}

enum class JointKind : std::uint8_t {
    BallAndSocket, ///< turns every way inside a cone about `axis`, twisting about it within a limit
    Hinge,         ///< turns about `axis` only, between `lowerAngle` and `upperAngle`
};

[[nodiscard]] constexpr auto EnumNames(JointKind) {
    using K = JointKind;
    return std::array{EnumName<K>{K::BallAndSocket, "BallAndSocket"},
                      EnumName<K>{K::Hinge, "Hinge"}};
}

class Joint final : public Behaviour {
public:
    ~Joint() override;

    // --- authored ---
    JointKind kind = JointKind::BallAndSocket;
    /// The body joined to the one on this object; none: the nearest body on an object above.
    Ref<RigidBody> joinedTo;
    Vec3 anchor{0.0f};           ///< where the two bodies meet, in this object's local space
    Vec3 axis{1.0f, 0.0f, 0.0f}; ///< local: the twist axis (ball) or the turning axis (hinge)
    float swingLimit = 45.0f;    ///< ball: the cone's half-angle about `axis`, degrees, 0..<180
    float twistLimit = 30.0f;    ///< ball: turn about `axis` either way, degrees, 0..180
    float lowerAngle = -90.0f;   ///< hinge: least turn about `axis` from the rest pose, degrees
    float upperAngle = 90.0f;    ///< hinge: most turn, degrees; lowerAngle..upperAngle in -180..180

    // --- what it joins ---
    /// The body on this joint's own object, or nullptr.
    [[nodiscard]] RigidBody* OwnBody() const;
    /// `joinedTo`, or else the body on the nearest object above this one; nullptr if none.
    [[nodiscard]] RigidBody* JoinedBody() const;
    /// The physics world holds a constraint for it now.
    [[nodiscard]] bool IsActive() const noexcept;

    // --- rest pose (read by the physics world) ---
    [[nodiscard]] const Vec3& RestPosition() const noexcept { return restPosition; }
    [[nodiscard]] const Quat& RestRotation() const noexcept { return restRotation; }

    // --- hooks ---
    void WhenEnabled() override;
    void WhenDisabled() override;
    void Fields(FieldVisitor& visitor) override;
    [[nodiscard]] bool TakesFrameSteps() const noexcept override { return false; }

    /// Needs a body on its own object and one to join, and must not close a loop among the
    /// joints of its tree.
    void CheckBuilt(ContentCheck& check) const override;

private:
    friend class PhysicsWorld;

    void TakeRestPose();

    bool restTaken = false;
    Vec3 restPosition{0.0f};              // this object's origin in the connected object's frame
    Quat restRotation = IdentityRotation; // this object's rotation in that frame
    PhysicsWorld* world = nullptr;        // set while registered
    physics_internal::JointEntry* entry = nullptr; // the world's record of it, while registered
};

} // namespace engine
