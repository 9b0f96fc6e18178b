// Colliders register with the Engine's physics world while they are enabled on an active object.
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

namespace engine {

// The world's record keeps a raw pointer to this collider, so one destroyed while registered must
// leave the records first. Unregister clears `world`, so a collider that was already disabled
// skips the call.
Collider::~Collider() {
    if (world) world->Unregister(*this);
}

void Collider::WhenEnabled() {
    GetEngine().Module<PhysicsWorld>().Register(*this);
}

void Collider::WhenDisabled() {
    if (world) world->Unregister(*this);
}

// Climbs from the collider's own object to the root and takes the first registered body that is
// not being destroyed. A body that fails the test does not end the search, so a usable one higher
// up can still be found.
RigidBody* Collider::AttachedBody() const {
    for (const SceneObject* o = &Object(); o; o = o->Parent()) {
        for (const auto& behaviour : o->Behaviours()) {
            auto* body = dynamic_cast<RigidBody*>(behaviour.get());
            if (body && body->IsRegistered() && !body->IsBeingDestroyed()) return body;
        }
    }
    return nullptr;
}

SceneObject& Collider::ReportedObject() const {
    RigidBody* body = AttachedBody();
    return body ? body->Object() : Object();
}

Vec3 Collider::WorldCenter() const {
    return Object().TransformPoint(center);
}

// --- authored fields ---

void Collider::Fields(FieldVisitor& visitor) {
    visitor.Field("center", center);
    visitor.Field("isTrigger", isTrigger);
}

// The base call comes first, so `center` and `isTrigger` are visited before the shape's own
// fields.
void BoxCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("size", size);
}

void SphereCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("radius", radius);
}

void CapsuleCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("radius", radius);
    visitor.Field("height", height);
    visitor.Field("direction", direction);
}

} // namespace engine
