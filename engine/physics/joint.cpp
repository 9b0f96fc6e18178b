// Joints register with the Engine's physics world while enabled; the content check of what they
// join.
#include "engine/physics/joint.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace engine {

Joint::~Joint() {
    if (world) world->Unregister(*this);
}

void Joint::WhenEnabled() {
    TakeRestPose();
    GetEngine().Module<PhysicsWorld>().Register(*this);
}

void Joint::WhenDisabled() {
    if (world) world->Unregister(*this);
}

void Joint::TakeRestPose() {
    if (restTaken) return;
    const RigidBody* other = JoinedBody();
    if (!other) return; // taken once there is something to join
    restTaken = true;
    const SceneObject& self = Object();
    const SceneObject& base = other->Object();
    const Quat toBase = glm::conjugate(base.Rotation());
    restPosition = toBase * (self.Position() - base.Position());
    restRotation = glm::normalize(toBase * self.Rotation());
}

RigidBody* Joint::OwnBody() const {
    return Object().FindBehaviour<RigidBody>();
}

RigidBody* Joint::JoinedBody() const {
    if (joinedTo) return joinedTo.Get();
    const SceneObject* parent = Object().Parent();
    return parent ? parent->FindBehaviourInParents<RigidBody>() : nullptr;
}

bool Joint::IsActive() const noexcept {
    return world && world->JointActive(*this);
}

void Joint::Fields(FieldVisitor& visitor) {
    visitor.Field("kind", kind);
    visitor.Field("joinedTo", joinedTo);
    visitor.Field("anchor", anchor);
    visitor.Field("axis", axis);
    visitor.Field("swingLimit", swingLimit);
    visitor.Field("twistLimit", twistLimit);
    visitor.Field("lowerAngle", lowerAngle);
    visitor.Field("upperAngle", upperAngle);
    const float axisLength = glm::length(axis);
    if (!(axisLength > 1e-6f) || !std::isfinite(axisLength))
        visitor.Refuse("axis", "a direction that is not zero");
    // Bullet's cone cannot open to a half-plane or beyond; a twist past a half turn means nothing.
    if (!(swingLimit >= 0.0f && swingLimit < 180.0f))
        visitor.Refuse("swingLimit", "a cone half-angle in degrees, at least 0 and below 180");
    if (!(twistLimit >= 0.0f && twistLimit <= 180.0f))
        visitor.Refuse("twistLimit", "a twist in degrees from 0 to 180");
    if (!(lowerAngle >= -180.0f && lowerAngle <= 180.0f))
        visitor.Refuse("lowerAngle", "an angle in degrees from -180 to 180");
    if (!(upperAngle >= -180.0f && upperAngle <= 180.0f && upperAngle >= lowerAngle))
        visitor.Refuse("upperAngle", "an angle in degrees from lowerAngle up to 180");
}

// ---------------------------------------------------------------- the content check

void Joint::CheckBuilt(std::span<Behaviour* const> joints,
                       const std::function<void(std::size_t, std::string)>& refuse) {
    // Bodies already tied together, as sets: a joint between two bodies of one set closes a loop.
    std::map<const RigidBody*, const RigidBody*> parentOf;
    const auto root = [&](const RigidBody* body) {
        while (parentOf.contains(body) && parentOf[body] != body)
            body = parentOf[body];
        return body;
    };
    for (std::size_t i = 0; i < joints.size(); ++i) {
        const auto* joint = dynamic_cast<const Joint*>(joints[i]);
        if (!joint) continue;
        const RigidBody* own = joint->OwnBody();
        const RigidBody* other = joint->JoinedBody();
        const std::string& name = joint->Object().Name();
        if (!own) {
            refuse(i, fmt::format("a RigidBody on the joint's own object '{}' (the body it joins)",
                                  name));
            continue;
        }
        if (!other) {
            refuse(i, fmt::format("a body for the joint on '{}' to join: set joinedTo, or put "
                                  "a RigidBody on an object above it",
                                  name));
            continue;
        }
        if (other == own) {
            refuse(i, fmt::format("a joinedTo other than the body of '{}' itself", name));
            continue;
        }
        const RigidBody* a = root(own);
        const RigidBody* b = root(other);
        if (a == b) {
            refuse(i, fmt::format("joints without a loop: '{}' and '{}' are already joined through "
                                  "other joints",
                                  name, other->Object().Name()));
            continue;
        }
        parentOf[a] = b;
    }
}

} // namespace engine
