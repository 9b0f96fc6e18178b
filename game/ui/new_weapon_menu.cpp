// The new-weapon screen's icon.
#include "game/ui/new_weapon_menu.h"

namespace game {

void NewWeaponMenu::DropWeaponSet(const engine::AssetRef<engine::Sprite>& drop) {
    weaponIcon->sprite = drop;
}

void NewWeaponMenu::Fields(engine::FieldVisitor& v) {
    v.Field("weaponIcon", weaponIcon);
}

} // namespace game
