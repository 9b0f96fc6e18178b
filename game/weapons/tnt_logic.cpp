// The TNT charge: hits exactly the characters listed on it.
#include "game/weapons/tnt_logic.h"

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/records/character.h"
#include "game/weapons/tnt_grenade.h"

namespace game {

void TNTLogic::Blow() {
    engine::SceneObject& self = Object();
    const engine::Vec3 centre = self.Position();
    // A copy: a hit may lead to code that changes the list.
    const std::vector<engine::Ref<Character>> listed = humans;
    for (const engine::Ref<Character>& entry : listed) {
        Character* human = entry.Get();
        if (!human) continue; // a listed character that no longer exists
        human->GetDamageAndCheckAlive(Character::InstantKillDamage, nullptr, false,
                                      engine::Vec3(0.0f));
        // Looked up after the hit: a dead enemy's gun has been let go already.
        if (engine::RigidBody* body =
                human->Object().FindBehaviourInChildren<engine::RigidBody>()) {
            body->AddImpulse(TNTGrenade::BlastImpulse *
                             engine::NormalizedOrZero(body->Object().Position() - centre));
        }
    }
    SpawnBlast(GetEngine(), blowPrefab, centre);
    self.Destroy();
}

void TNTLogic::Fields(engine::FieldVisitor& v) {
    v.Field("blowPrefab", blowPrefab);
    v.Field("humans", humans);
    v.Field("distance", distance);
}

} // namespace game
