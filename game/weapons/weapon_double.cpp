// The pair of weapons.
#include "game/weapons/weapon_double.h"

#include "engine/scene/scene_object.h"

namespace game {

void WeaponDouble::ThrowFirstWeapon(engine::SceneObject& setParent) {
    if (engine::SceneObject* second = secondWeapon.Get()) second->SetParent(&setParent, true);
}

void WeaponDouble::ThrowSecondWeapon() {
    if (engine::SceneObject* second = secondWeapon.Get()) second->Destroy();
}

void WeaponDouble::Fields(engine::FieldVisitor& v) {
    v.Field("firstWeapon", firstWeapon);
    v.Field("secondWeapon", secondWeapon);
}

} // namespace game
