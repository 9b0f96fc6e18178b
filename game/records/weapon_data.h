#pragma once
// One weapon of the catalog: a shared asset, referenced by the progress record, the game core's
// catalog and the save. Only `isAvalable` changes at run time (false to true, on a drop or a load).

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"
#include "engine/ui/sprite.h"

#include <string>

namespace game {

struct WeaponData {
    std::string weaponName;                      ///< the weapon's identity; the save matches by it
    engine::AssetRef<engine::Sprite> weaponIcon; ///< main menu and new-weapon screen picture
    engine::TemplateRef weaponPrefab; ///< template carrying a WeaponLogic; copied into the hand
    float timeBetweenShoots = 0.3f;   ///< seconds from a throw to the next weapon in the hand
    float damage = 40.0f;             ///< given to each thrown copy
    engine::Vec3 offset{0.0f};        ///< local position in the hand
    engine::Vec3 eulers{0.0f};        ///< authored rotation, degrees; nothing applies it
    bool isAvalable = false;          ///< unlocked (the saved member keeps this spelling)

    void Fields(engine::FieldVisitor& v) {
        v.Field("weaponName", weaponName);
        v.Field("weaponIcon", weaponIcon);
        v.Field("weaponPrefab", weaponPrefab);
        v.Field("timeBetweenShoots", timeBetweenShoots);
        v.Field("damage", damage);
        v.Field("offset", offset);
        v.Field("eulers", eulers);
        v.Field("isAvalable", isAvalable);
    }
};

} // namespace game
