// The shipped catalog hands its weapons out in order, one per campaign won: each unlock must be an
// upgrade or a new tool, never a weapon that an earlier one matches or beats on every count.
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/weapon_double.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace game::testing {
namespace {

/// What a weapon does for the player, each count the more the better.
struct WeaponCounts {
    std::string name;
    std::array<float, 6> counts{}; ///< in the order of CountNames
};
constexpr std::array<const char*, 6> CountNames{"throws per second", "flight speed",
                                                "blades per throw",  "enemies per blade",
                                                "blast radius",      "second blade's seek radius"};

WeaponCounts CountsOf(engine::Content& content, const WeaponData& weapon) {
    WeaponCounts out{weapon.weaponName};
    engine::SceneObject* copy = content.CreateCopy(weapon.weaponPrefab);
    EXPECT_NE(copy, nullptr) << weapon.weaponName;
    const WeaponLogic* logic = copy ? copy->FindBehaviour<WeaponLogic>() : nullptr;
    if (!logic) return out;
    const WeaponDouble* pair = logic->weaponDouble.Get();
    const bool isPair = pair && pair->SecondWeapon();
    const TNTGrenade* grenade = copy->FindBehaviour<TNTGrenade>();
    out.counts = {1.0f / weapon.timeBetweenShoots,
                  logic->throwSpeed,
                  isPair ? 2.0f : 1.0f,
                  1.0f + static_cast<float>(logic->pierce),
                  grenade ? grenade->distance : 0.0f,
                  isPair ? pair->seekRadius : 0.0f};
    copy->Destroy();
    return out;
}

TEST(WeaponCatalog, EachUnlockBeatsEveryEarlierWeaponOnSomeCount) {
    ShippedGame game;
    ASSERT_NE(GameCore::instance, nullptr);
    std::vector<WeaponCounts> catalog;
    for (const engine::AssetRef<WeaponData>& weapon : GameCore::instance->allGuns) {
        ASSERT_TRUE(weapon);
        catalog.push_back(CountsOf(game.content, *weapon));
    }
    EXPECT_GE(catalog.size(), 8u) << "at least eight weapons to hand out";

    for (std::size_t later = 1; later < catalog.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            bool beats = false;
            for (std::size_t k = 0; k < CountNames.size(); ++k)
                beats = beats || catalog[later].counts[k] > catalog[earlier].counts[k];
            EXPECT_TRUE(beats) << catalog[later].name << " (unlock " << later
                               << ") is matched or beaten on every count by "
                               << catalog[earlier].name << ": a downgrade";
        }
    }
}

} // namespace
} // namespace game::testing
