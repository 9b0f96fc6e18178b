// Rigid bodies register with the Engine's physics world while they are enabled on an active
// object; motion asked for in between waits for the next step.
#include "engine/physics/rigid_body.h"

#include "engine/assets/field_visitor.h"
#include "engine/physics/physics_world.h"

namespace engine {

// The world holds the body by address from Register until Unregister, so a body destroyed while
// still registered has to take itself out first.
RigidBody::~RigidBody() {
    if (world) world->Unregister(*this);
}

void RigidBody::WhenEnabled() {
    GetEngine().Module<PhysicsWorld>().Register(*this);
}

void RigidBody::WhenDisabled() {
    if (world) world->Unregister(*this);
}

void RigidBody::Fields(FieldVisitor& visitor) {
    visitor.Field("mass", mass);
    visitor.Field("drag", drag);
    visitor.Field("angularDrag", angularDrag);
    visitor.Field("useGravity", useGravity);
    visitor.Field("isKinematic", isKinematic);
    visitor.Field("sweepMoves", sweepMoves);
    visitor.Field("sleepSpeed", sleepSpeed);
    visitor.Field("sleepTurning", sleepTurning);
}

void RigidBody::RemoveAnimationDriver() {
    // The assert comes before the decrement because a count below zero would leave the body
    // neither simulated nor driven: IsSimulated wants exactly 0 and IsDrivenByAnimation more than
    // 0.
    ENGINE_ASSERT(animationDrivers > 0,
                  "{}: RemoveAnimationDriver without a matching AddAnimationDriver; pair the calls "
                  "with the controller's enabled and disabled hooks",
                  Describe());
    --animationDrivers;
}

void RigidBody::AddImpulse(const Vec3& impulse) {
    if (world) {
        world->AddBodyImpulse(*this, impulse);
    } else {
        // Impulses asked for before registration add up, so two of (1, 0, 0) wait as (2, 0, 0).
        pendingImpulse += impulse;
    }
}

Vec3 RigidBody::Velocity() const {
    if (world) return world->BodyVelocity(*this);
    // A mass of zero or less counts as 1 here, which keeps the division below defined.
    const float m = mass > 0.0f ? mass : 1.0f;
    // Foretells the velocity from the waiting requests: with mass 2, a set velocity of (1, 0, 0)
    // and an impulse of (4, 0, 0) give (3, 0, 0). A body that is not simulated leaves the impulse
    // out.
    return pendingVelocity.value_or(Vec3(0.0f)) + (IsSimulated() ? pendingImpulse / m : Vec3(0.0f));
}

void RigidBody::SetVelocity(const Vec3& unitsPerSecond) {
    if (world) {
        world->SetBodyVelocity(*this, unitsPerSecond);
    } else {
        pendingVelocity = unitsPerSecond;
        // A set velocity replaces what earlier impulses would have added, so they are dropped;
        // impulses asked for afterwards still add to it.
        pendingImpulse = Vec3(0.0f);
    }
}

Vec3 RigidBody::AngularVelocity() const {
    return world ? world->BodyAngularVelocity(*this) : pendingAngularVelocity.value_or(Vec3(0.0f));
}

void RigidBody::SetAngularVelocity(const Vec3& radiansPerSecond) {
    if (world) {
        world->SetBodyAngularVelocity(*this, radiansPerSecond);
    } else {
        pendingAngularVelocity = radiansPerSecond;
    }
}

bool RigidBody::IsSleeping() const {
    return world && world->BodySleeping(*this);
}

void RigidBody::WakeUp() {
    if (world) world->WakeBody(*this);
}

} // namespace engine
