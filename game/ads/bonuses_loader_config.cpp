// The bonus table, looked up in the content's assets.
#include "game/ads/bonuses_loader_config.h"

#include "engine/assets/content.h"

namespace game {

// Looks the table up by asset name on each call instead of caching it, and finds a bonus's weapon
// by scanning the rows. A missing content module and a missing asset end alike, with an error
// logged and nullptr returned, so callers must check the result.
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
    // The first row with the type wins; a duplicate further down has no effect.
    for (const BonusData& row : bonusDatas) {
        if (row.bonusType == bonusType) return row.weaponData.Get();
    }
    return nullptr;
}

} // namespace game
