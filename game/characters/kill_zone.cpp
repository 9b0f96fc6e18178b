// The kill zone.
#include "game/characters/kill_zone.h"

#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/characters/enemy.h"

namespace game {

void KillZone::WhenTriggerEntered(engine::Collider& other) {
    // Only the enemy's main collider counts: a hand or a gun reaching in does not.
    Enemy* enemy = other.Object().FindBehaviourInParents<Enemy>();
    if (enemy && enemy->mainCollider.Get() == &other && enemy->alive) {
        enemy->GetDamageAndCheckAlive(Human::InstantKillDamage, nullptr, false, engine::Vec3(0.0f));
    }
}

} // namespace game
