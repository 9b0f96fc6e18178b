#pragma once
// Where the player stands: the equipped weapon, money, world, level and levels won. A shared
// asset changed in memory; the save copies it. Its authored values are a fresh install's.

#include "engine/assets/field_visitor.h"
#include "game/records/weapon_data.h"

namespace game {

struct PlayerData {
    engine::AssetRef<WeaponData> currentWeapon; ///< the equipped weapon
    int currentMoney = 0;                       ///< money owned
    int currentWorldFromPool = 0;               ///< index into GameCore::worlds
    int currentLevelInWorld = 0; ///< index into that world's levels; also the pattern played
    int levelProgress = 0;       ///< levels won since the first start; never wraps

    void Fields(engine::FieldVisitor& v) {
        v.Field("currentWeapon", currentWeapon);
        v.Field("currentMoney", currentMoney);
        v.Field("currentWorldFromPool", currentWorldFromPool);
        v.Field("currentLevelInWorld", currentLevelInWorld);
        v.Field("levelProgress", levelProgress);
    }
};

} // namespace game
