#pragma once
// The saved game document: what survives a restart, stored as compact JSON under "GameData".
// Member names are the JSON member names letter for letter ("isAvalable" keeps its spelling);
// their order here is the order in the stored text.

#include "engine/assets/field_visitor.h"

#include <string>
#include <vector>

namespace game {

/// Where the player stands. A new document has every member 0, empty or false.
struct PlayerInfo {
    int money = 0;                 ///< PlayerData.currentMoney
    std::string currentWeaponName; ///< name of the equipped weapon
    int currentWorldFromPool = 0;  ///< PlayerData.currentWorldFromPool
    int currentLevelInWorld = 0;   ///< PlayerData.currentLevelInWorld
    int levelProgress = 0;         ///< PlayerData.levelProgress
    bool firstLaunch = false;      ///< nothing reads or sets it; every save carries it forward

    void Fields(engine::FieldVisitor& v) {
        v.Field("money", money);
        v.Field("currentWeaponName", currentWeaponName);
        v.Field("currentWorldFromPool", currentWorldFromPool);
        v.Field("currentLevelInWorld", currentLevelInWorld);
        v.Field("levelProgress", levelProgress);
        v.Field("firstLaunch", firstLaunch);
    }
};

/// One catalog weapon's unlock, matched to the catalog by name.
struct WeaponInfo {
    std::string weaponName;
    bool isAvalable = false; ///< the stored spelling

    void Fields(engine::FieldVisitor& v) {
        v.Field("weaponName", weaponName);
        v.Field("isAvalable", isAvalable);
    }
    friend bool operator==(const WeaponInfo&, const WeaponInfo&) = default;
};

/// The saved switches of the preferences screen (music is not saved).
struct Preferences {
    bool sound = true;
    bool vibro = true;

    void Fields(engine::FieldVisitor& v) {
        v.Field("sound", sound);
        v.Field("vibro", vibro);
    }
};

/// The root of the document. A default-made SaveData is the new document.
struct SaveData {
    PlayerInfo playerInfo;
    std::vector<WeaponInfo> weaponInfo;
    Preferences preferences;

    void Fields(engine::FieldVisitor& v) {
        v.Field("playerInfo", playerInfo);
        v.Field("weaponInfo", weaponInfo);
        v.Field("preferences", preferences);
    }
};

} // namespace game
