// Joints register with the Engine's physics world while enabled; the content check of what they
// join.
#include "engine/physics/joint.h"

#include "engine/assets/content_check.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <set>

namespace engine {
namespace {

/// The joints of one tree that close a loop, found by one walk over it in tree order.
struct LoopClosers {
    bool worked = false;
    std::set<const Joint*> joints;

    void WorkOut(const SceneObject& top) {
        worked = true;
        std::map<const RigidBody*, const RigidBody*> parentOf;
        const auto root = [&](const RigidBody* body) {
            for (auto up = parentOf.find(body); up != parentOf.end(); up = parentOf.find(body))
                body = up->second;
            return body;
        };
        for (const Joint* joint : top.FindBehavioursInChildren<Joint>(true)) {
            const RigidBody* a = joint->OwnBody();
            const RigidBody* b = joint->JoinedBody();
            if (!a || !b || a == b) continue; // refused on its own
            a = root(a);
            b = root(b);
            if (a == b)
                joints.insert(joint);
            else
                parentOf[a] = b;
        }
    }
};

} // namespace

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

void Joint::CheckBuilt(ContentCheck& check) const {
    const RigidBody* own = OwnBody();
    const RigidBody* other = JoinedBody();
    const std::string& name = Object().Name();
    if (!own) {
        check.Refuse("", fmt::format("expected a RigidBody on the joint's own object '{}' (the "
                                     "body it joins)",
                                     name));
        return;
    }
    if (!other) {
        check.Refuse("", fmt::format("expected a body for the joint on '{}' to join: set "
                                     "joinedTo, or put a RigidBody on an object above it",
                                     name));
        return;
    }
    if (other == own) {
        check.Refuse("",
                     fmt::format("expected a joinedTo other than the body of '{}' itself", name));
        return;
    }
    // The joints of the whole tree tie bodies together in sets, taken in tree order; a joint
    // closes a loop when an earlier one already tied its two bodies into one set (so each loop is
    // reported once, at the joint that closes it). Worked out once per tree for all its joints.
    const SceneObject* top = &Object();
    while (top->Parent() != nullptr)
        top = top->Parent();
    auto& closers = check.SharedWithTree<LoopClosers>(top);
    if (!closers.worked) closers.WorkOut(*top);
    if (closers.joints.contains(this)) {
        check.Refuse("", fmt::format("expected joints without a loop: '{}' and '{}' are already "
                                     "joined through other joints",
                                     name, other->Object().Name()));
    }
}

} // namespace engine
