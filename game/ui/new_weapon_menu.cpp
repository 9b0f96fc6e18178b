// The new-weapon screen's icon.
#include "game/ui/new_weapon_menu.h"

#include "game/records/links.h"

#include <cctype>
#include <string>

namespace game {

// Takes the icon from the caller but reads the name from the records whenever the screen is
// enabled, so the two arrive by separate paths.
void NewWeaponMenu::DropWeaponSet(const engine::AssetRef<engine::Sprite>& drop) {
    weaponIcon->sprite = drop;
}

void NewWeaponMenu::WhenEnabled() {
    const GameRecords* records = GameRecords::current;
    if (!weaponNameText || !records || !records->Progress()) return;
    const WeaponData* weapon = records->Progress()->currentWeapon.Get();
    // With nothing equipped the label is cleared and shows no stale name.
    std::string name = weapon ? weapon->weaponName : "";
    // toupper needs the unsigned char cast, since a plain char may be negative.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    weaponNameText->SetText(name);
}

void NewWeaponMenu::Fields(engine::FieldVisitor& v) {
    v.Field("weaponIcon", weaponIcon);
    v.Field("weaponNameText", weaponNameText);
}

} // namespace game
