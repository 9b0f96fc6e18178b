#pragma once
// The bonus table: which weapon each bonus of the roulette hands the player for a level. A shared
// record asset named "BonusesLoaderConfig" in the content folder, read by name.

#include "engine/assets/field_visitor.h"
#include "game/records/bonus_type.h"
#include "game/records/weapon_data.h"

#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace game {

/// One row of the table: a bonus and the weapon it equips (none: the bonus needs no weapon).
struct BonusData {
    BonusType bonusType = BonusType::none;
    engine::AssetRef<WeaponData> weaponData;

    void Fields(engine::FieldVisitor& v) {
        v.Field("bonusType", bonusType);
        v.Field("weaponData", weaponData);
    }
};

struct BonusesLoaderConfig {
    /// The asset's name in the content folder.
    static constexpr std::string_view AssetName = "BonusesLoaderConfig";

    std::vector<BonusData> bonusDatas; ///< authored; the first row of a bonus wins

    /// The table of `engine`'s content, looked up by name on each call (the engine's asset store
    /// owns it; a pointer cached across engines could outlive it). nullptr, with an error-log
    /// line, when the content has no such asset.
    [[nodiscard]] static BonusesLoaderConfig* Instance(engine::Engine& engine);

    /// The weapon of the first row of `bonusType`; nullptr when no row names it or its row has
    /// no weapon.
    [[nodiscard]] WeaponData* GetBonusWeapon(BonusType bonusType) const;

    void Fields(engine::FieldVisitor& v) { v.Field("bonusDatas", bonusDatas); }
};

/// The weapon `bonus` equips, from the bonus table of `engine`'s content; nullptr for none, for a
/// bonus without a weapon (dualKnife) and without a table.
[[nodiscard]] WeaponData* WeaponOfBonus(engine::Engine& engine, BonusType bonus);

} // namespace game
