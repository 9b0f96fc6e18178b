#pragma once
// Where the player stands: the equipped weapon, money, world, level and levels won. A shared
// asset changed in memory; the save copies it. Its authored values are a fresh install's.

#include "engine/assets/field_visitor.h"
#include "game/records/weapon_data.h"

#include <algorithm>
#include <limits>

namespace game {

struct PlayerData {
    engine::AssetRef<WeaponData> currentWeapon; ///< the equipped weapon
    int currentMoney = 0;                       ///< money owned; never negative
    int currentWorldFromPool = 0;               ///< index into GameCore::worlds
    int currentLevelInWorld = 0; ///< index into that world's levels; also the pattern played
    int levelProgress = 0;       ///< levels won since the first start; stops at MaxLevelProgress

    void Fields(engine::FieldVisitor& v) {
        v.Field("currentWeapon", currentWeapon);
        v.Field("currentMoney", currentMoney);
        v.Field("currentWorldFromPool", currentWorldFromPool);
        v.Field("currentLevelInWorld", currentLevelInWorld);
        v.Field("levelProgress", levelProgress);
    }
};

// --- the counters' arithmetic ---
// The counters are 32-bit and a save can bring them near the top, so they are added with
// saturation: they stop at their ends rather than overflow (and money never goes negative).

/// `a` + `b`, held at the ends of the int range instead of overflowing.
[[nodiscard]] constexpr int SaturatingAdd(int a, int b) noexcept {
    constexpr int top = std::numeric_limits<int>::max();
    constexpr int bottom = std::numeric_limits<int>::min();
    if (b > 0 && a > top - b) return top;
    if (b < 0 && a < bottom - b) return bottom;
    return a + b;
}

/// The most levels won the progress counts: one below the int's top, so that the level number
/// shown to the player (levels won + 1) is an int as well.
inline constexpr int MaxLevelProgress = std::numeric_limits<int>::max() - 1;

/// `money` + `amount`, kept within [0, the int's top].
[[nodiscard]] constexpr int AddMoney(int money, int amount) noexcept {
    return std::max(0, SaturatingAdd(money, amount));
}

/// `levelProgress` after one more win, kept within [0, MaxLevelProgress].
[[nodiscard]] constexpr int CountWin(int levelProgress) noexcept {
    return std::clamp(SaturatingAdd(levelProgress, 1), 0, MaxLevelProgress);
}

} // namespace game
