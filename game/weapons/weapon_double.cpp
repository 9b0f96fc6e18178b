// The pair of weapons.
#include "game/weapons/weapon_double.h"

#include "engine/assets/content_check.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"
#include "game/records/character.h"

namespace game {

// Holds the second model of a pair through a reference that may have emptied, so each use tests it
// first. ThrowFirstWeapon re-parents that model, and ThrowSecondWeapon later takes it away through
// Remove. NearestOtherEnemyPart stands apart: it searches the physics world for a collider to aim
// at and uses no state of the pair.
void WeaponDouble::ThrowFirstWeapon(engine::SceneObject& setParent) {
    if (engine::SceneObject* second = secondWeapon.Get()) second->SetParent(&setParent, true);
}

void WeaponDouble::ThrowSecondWeapon() {
    if (engine::SceneObject* second = secondWeapon.Get()) Remove(*second);
}

void WeaponDouble::Remove(engine::SceneObject& secondModel) {
    // Hidden at once: destruction waits for the end of the frame, after it has been drawn.
    secondModel.SetActive(false);
    secondModel.Destroy();
}

void WeaponDouble::Fields(engine::FieldVisitor& v) {
    v.Field("firstWeapon", firstWeapon);
    v.Field("secondWeapon", secondWeapon);
    v.Field("followUpDelay", followUpDelay);
    v.Field("seekRadius", seekRadius);
}

void WeaponDouble::CheckBuilt(engine::ContentCheck& check) const {
    // The negated comparison refuses NaN too, which a plain followUpDelay < 0 would let pass.
    if (!(followUpDelay >= 0.0f))
        check.Refuse("followUpDelay", "expected 0 or more seconds before the second blade");
    if (!(seekRadius >= 0.0f))
        check.Refuse("seekRadius", "expected 0 (straight on) or more units to seek an enemy in");
}

engine::Collider* NearestOtherEnemyPart(engine::Engine& engine, const engine::Vec3& centre,
                                        float radius, const Character* besides) {
    // A radius of zero, below zero or NaN finds nothing and skips the physics query.
    if (!(radius > 0.0f)) return nullptr;
    engine::Collider* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (engine::Collider* collider :
         engine.Module<engine::PhysicsWorld>().OverlapSphere(centre, radius)) {
        const Character* enemy = FindCharacterInParents(
            collider->Object(), [](const Character& c) { return c.Kind() == HumanType::Enemy; });
        if (!enemy || enemy == besides || enemy->Object().IsBeingDestroyed()) continue;
        // Measured to the collider's centre, while the overlap goes by its shape, so a large part
        // reaching into the sphere can be chosen with its centre farther than radius away.
        const float distance = glm::distance(collider->WorldCenter(), centre);
        if (!nearest || distance < nearestDistance) { // the first of equals: registration order
            nearest = collider;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace game
