// The bonus table, looked up in the content's assets.
#include "game/records/bonuses_loader_config.h"

#include "engine/assets/content.h"

namespace game {

// Turns a bonus into its weapon by scanning the rows of the authored table; a missing content
// module, table or row ends as nullptr.
BonusesLoaderConfig* BonusesLoaderConfig::Instance(engine::Engine& engine) {
    engine::Content* content = engine.FindModule<engine::Content>();
    BonusesLoaderConfig* config =
        content != nullptr ? content->Assets().Find<BonusesLoaderConfig>(AssetName) : nullptr;
    if (config == nullptr) {
        engine.GetLog().Error("bonuses: no BonusesLoaderConfig asset in the content; add "
                              "BonusesLoaderConfig.asset.json (bonuses equip no weapon)");
    }
    return config;
}

WeaponData* BonusesLoaderConfig::GetBonusWeapon(BonusType bonusType) const {
    for (const BonusData& row : bonusDatas) {
        // The first match ends the search even when its weapon is unset; a later row of that bonus
        // is not tried.
        if (row.bonusType == bonusType) return row.weaponData.Get();
    }
    return nullptr;
}

WeaponData* WeaponOfBonus(engine::Engine& engine, BonusType bonus) {
    // Returning before the lookup keeps a missing table from being logged as an error when no
    // bonus is in force.
    if (bonus == BonusType::none) return nullptr;
    BonusesLoaderConfig* config = BonusesLoaderConfig::Instance(engine);
    return config != nullptr ? config->GetBonusWeapon(bonus) : nullptr;
}

} // namespace game
