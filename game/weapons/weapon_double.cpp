// The pair of weapons.
#include "game/weapons/weapon_double.h"

#include "engine/scene/scene_object.h"

namespace game {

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
}

} // namespace game
