// The shipped weapons: every weapon of the catalog and of the bonus table has its own name (the
// save matches weapons by it), a picture the screens can show and a template to throw, and the
// main menu shows the equipped and the next weapon's pictures.
#include "engine/ui/image.h"
#include "game/records/bonuses_loader_config.h"
#include "game/ui/main_menu.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game::testing {
namespace {

TEST(ShippedCatalog, EveryWeaponHasItsOwnNameAPictureAndATemplateAndTheMainMenuShowsThem) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    const GameCore& core = *GameCore::instance;
    std::vector<const WeaponData*> weapons;
    for (const engine::AssetRef<WeaponData>& weapon : core.allGuns)
        weapons.push_back(weapon.Get());
    const BonusesLoaderConfig* bonuses = BonusesLoaderConfig::Instance(game.engine);
    ASSERT_NE(bonuses, nullptr);
    for (const BonusData& row : bonuses->bonusDatas) {
        if (row.weaponData) weapons.push_back(row.weaponData.Get());
    }

    std::set<std::string> names;
    for (const WeaponData* weapon : weapons) {
        ASSERT_NE(weapon, nullptr);
        SCOPED_TRACE(weapon->weaponName);
        EXPECT_TRUE(names.insert(weapon->weaponName).second) << "a name of its own";
        ASSERT_TRUE(weapon->weaponIcon) << "a picture for the menus";
        EXPECT_EQ(weapon->weaponIcon->pixelSize, engine::Vec2(128.0f))
            << "read from the picture file";
        engine::SceneObject* copy = game.content.CreateCopy(weapon->weaponPrefab);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->FindBehaviour<WeaponLogic>(), nullptr);
        copy->Destroy();
    }

    const MainMenu& menu = *UIController::instance->mainMenu;
    ASSERT_GE(core.allGuns.size(), 2u);
    EXPECT_EQ(menu.currentWorldImage->sprite.Get(),
              game.Progress().currentWeapon->weaponIcon.Get());
    EXPECT_EQ(menu.nextWorldImage->sprite.Get(), core.allGuns[1]->weaponIcon.Get())
        << "the next to unlock";
}

} // namespace
} // namespace game::testing
