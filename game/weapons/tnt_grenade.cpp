// The grenade: kills the enemies within its radius; and the blast effect both explosives leave.
#include "game/weapons/tnt_grenade.h"

#include "engine/assets/content.h"
#include "engine/audio/audio_module.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/records/character.h"
#include "game/weapons/destroy_me.h"

#include <algorithm>

namespace game {

void SpawnBlast(engine::Engine& engine, const engine::TemplateRef& blowPrefab,
                const engine::Vec3& position) {
    engine.Module<engine::AudioModule>().PlayNamed("blast");
    if (blowPrefab.IsEmpty()) return;
    engine::SceneObject* blast =
        engine.Module<engine::Content>().CreateCopy(blowPrefab, position, engine::IdentityRotation);
    if (!blast) return; // the error log says what was wrong with the template
    blast->SetLocalScale(engine::Vec3(TNTGrenade::BlastScale));
    if (DestroyMe* timer = blast->FindBehaviour<DestroyMe>()) {
        timer->DestroyThis(TNTGrenade::BlastSeconds);
    } else {
        blast->Destroy(TNTGrenade::BlastSeconds); // an effect without DestroyMe still goes
    }
}

void TNTGrenade::Blow() {
    engine::SceneObject& self = Object();
    const engine::Vec3 centre = self.Position();
    std::vector<Character*> enemies;
    for (engine::Collider* collider :
         GetEngine().Module<engine::PhysicsWorld>().OverlapSphere(centre, distance)) {
        Character* enemy = FindCharacterInParents(collider->Object(),
                                                  [](const Character& c) { return c.IsEnemy(); });
        if (enemy && enemy->Kind() != HumanType::Player &&
            std::find(enemies.begin(), enemies.end(), enemy) == enemies.end()) {
            enemies.push_back(enemy);
        }
    }
    for (Character* enemy : enemies) {
        GetLog().Info("{}", enemy->Object().Name());
        // Looked up before the kill: it may be the gun still held in the hand.
        engine::RigidBody* body = enemy->Object().FindBehaviourInChildren<engine::RigidBody>();
        const engine::Vec3 away = engine::NormalizedOrZero(enemy->Object().Position() - centre);
        enemy->GetDamageAndCheckAlive(Character::InstantKillDamage, nullptr, false,
                                      engine::Vec3(0.0f));
        if (body) body->AddImpulse(BlastImpulse * away);
    }
    SpawnBlast(GetEngine(), blowPrefab, centre);
    self.Destroy();
}

void TNTGrenade::Fields(engine::FieldVisitor& v) {
    v.Field("blowPrefab", blowPrefab);
    v.Field("humans", humans);
    v.Field("distance", distance);
}

} // namespace game
