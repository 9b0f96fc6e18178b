/*
 * Binds each concrete physics behaviour to a string equal to its class name; the abstract Collider
 * base is left out, since no object of it can be made.
 */
#include "engine/physics/physics_types.h"

#include "engine/assets/behaviour_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"

namespace engine {

void RegisterPhysicsTypes(BehaviourRegistry& behaviours) {
    behaviours.Register<RigidBody>("RigidBody");
    behaviours.Register<BoxCollider>("BoxCollider");
    behaviours.Register<SphereCollider>("SphereCollider");
    behaviours.Register<CapsuleCollider>("CapsuleCollider");
    behaviours.Register<Joint>("Joint");
}

} // namespace engine
