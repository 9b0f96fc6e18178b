#pragma once
// Makes the physics behaviours nameable in content files: "RigidBody", "BoxCollider",
// "SphereCollider", "CapsuleCollider" and "Joint".
//
//     RegisterPhysicsTypes(content.Types().behaviours);  // before Open

namespace engine {

class BehaviourRegistry;

void RegisterPhysicsTypes(BehaviourRegistry& behaviours);

} // namespace engine
