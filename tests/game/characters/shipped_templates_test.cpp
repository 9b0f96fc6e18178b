// The shipped character, weapon and effect templates: each file is clean content, and copies of
// them come out wired the way the characters and weapons expect.
#include "engine/anim/animation_controller.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/mesh_renderer.h"
#include "game/characters/throw_gun.h"
#include "game/content_types.h"
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace game::testing {
namespace {

/// The arena's content types with the shipped content folder opened instead of the fixtures.
struct ShippedContent {
    engine::Engine engine{QuietEngineConfig()};
    // Must stay below the engine member: members are initialised in the order they are declared,
    // and this reference is taken from the engine's module.
    engine::Content& content = engine.Module<engine::Content>();

    // Registers the types before opening the folder, because the files are read against the types
    // known at that point.
    ShippedContent() {
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        // Other folders' files may name types registered elsewhere; only ours are judged here.
        for (const engine::ContentError& error : content.Open(TAPSTRIKE_CONTENT_DIR)) {
            // Keeps an error when its path contains the characters folder at any depth. Problems
            // in other folders are dropped here, though the templates of weapons and effects are
            // still checked file by file below.
            if (error.file.find("characters/") != std::string::npos) openErrors.push_back(error);
        }
    }
    engine::ContentErrors openErrors; ///< problems in the character assets
};

/// The shipped weapon templates, each with what makes it a weapon of its kind.
enum class WeaponKind { Single, Pair, Grenade };
// The name is passed to CreateCopy, so it must match the template's name exactly.
struct ShippedWeapon {
    const char* name;
    WeaponKind kind;
};
// The table serves both tests: its length enters the expected file count, and each row is copied
// and checked for its kind. A new weapon template needs a row here, or the count no longer
// matches.
constexpr ShippedWeapon ShippedWeapons[] = {
    {"Knife", WeaponKind::Single},         {"DualKnife", WeaponKind::Pair},
    {"GrenadeKnife", WeaponKind::Grenade}, {"Cleaver", WeaponKind::Single},
    {"TwinDaggers", WeaponKind::Pair},     {"BlastAxe", WeaponKind::Grenade},
    {"Dynamite", WeaponKind::Grenade},     {"CubeBomb", WeaponKind::Grenade},
    {"ThrowingStar", WeaponKind::Single},  {"Javelin", WeaponKind::Single},
};

// Goes through the template list of the content module instead of a fixed list of paths, so a
// newly added file is checked without being named here.
TEST(ShippedTemplates, EveryCharacterWeaponAndEffectFileIsCleanContent) {
    ShippedContent shipped;
    EXPECT_TRUE(shipped.openErrors.empty()) << engine::FormatErrors(shipped.openErrors);
    int checked = 0;
    for (const std::string& file : shipped.content.TemplateFiles()) {
        // A result of 0 means that the path starts with the folder. Both a later position and npos
        // differ from 0, so a file is skipped only when none of the three prefixes fits.
        if (file.find("templates/characters/") != 0 && file.find("templates/weapons/") != 0 &&
            file.find("templates/effects/") != 0) {
            continue;
        }
        ++checked;
        const engine::ContentErrors errors = shipped.content.CheckFile(file);
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
    }
    // That is 3 + 10 + 8 = 21 files. The fixed total catches a missing or extra template, and also
    // a loop that matched nothing and so reported no errors.
    EXPECT_EQ(checked, 3 + static_cast<int>(std::size(ShippedWeapons)) + 8)
        << "characters, weapons, effects";
}

// Looks at copies that have run no frames, so the references checked here come from the template
// and its copying and not from play.
TEST(ShippedTemplates, CopiesComeOutWiredForPlay) {
    ShippedContent shipped;
    engine::Content& content = shipped.content;

    engine::SceneObject* player = content.CreateCopy("Player");
    ASSERT_NE(player, nullptr);
    Player& p = *player->FindBehaviour<Player>();
    EXPECT_TRUE(p.anim.IsAlive() && p.secondAnim.IsAlive() && p.weaponPosition.IsAlive());
    // Two separate controllers are expected, not one controller referenced twice.
    EXPECT_NE(p.anim.Get(), p.secondAnim.Get());
    EXPECT_EQ(p.particlesWin.size(), 2u);
    EXPECT_NE(player->FindBehaviourInChildren<engine::Camera>(), nullptr);
    EXPECT_NE(player->FindBehaviourInChildren<ThrowGun>(), nullptr);

    engine::SceneObject* enemy = content.CreateCopy("Enemy");
    ASSERT_NE(enemy, nullptr);
    Enemy& e = *enemy->FindBehaviour<Enemy>();
    EXPECT_EQ(e.humanType, HumanType::Enemy);
    EXPECT_EQ(e.mainCollider->Object().Name(), "Body");
    EXPECT_TRUE(e.myGun->IsKinematic());
    EXPECT_TRUE(e.emojiSpawnPos.IsAlive());
    EXPECT_NE(enemy->FindBehaviourInChildren<DeathBlow>(), nullptr);

    engine::SceneObject* hostage = content.CreateCopy("Hostage");
    ASSERT_NE(hostage, nullptr);
    Hostage& h = *hostage->FindBehaviour<Hostage>();
    EXPECT_TRUE(static_cast<bool>(h.myDeathMaterial));
    EXPECT_EQ(h.meshes.size(), 10u) << "every box of the body, forearms and shins included";
    EXPECT_NE(hostage->FindBehaviourInChildren<engine::RigidBody>(), nullptr);

    // The loop variable hides the ShippedContent of the same name. The content reference bound
    // above still reaches it.
    for (const ShippedWeapon& shipped : ShippedWeapons) {
        SCOPED_TRACE(shipped.name);
        engine::SceneObject* weapon = content.CreateCopy(shipped.name);
        ASSERT_NE(weapon, nullptr);
        const WeaponLogic* logic = weapon->FindBehaviour<WeaponLogic>();
        ASSERT_NE(logic, nullptr);
        EXPECT_EQ(weapon->Child(0).Name(), "Model") << "the spinning model comes first";
        // Comparing two booleans checks both directions: a pair must have its second weapon, and a
        // single weapon or a grenade must not. The reference is tested first, so a weapon without
        // that behaviour simply counts as having none.
        EXPECT_EQ(logic->weaponDouble.IsAlive() && logic->weaponDouble->SecondWeapon() != nullptr,
                  shipped.kind == WeaponKind::Pair);
        // Works both ways as well: a grenade must carry the behaviour and the other kinds must
        // not.
        EXPECT_EQ(weapon->FindBehaviour<TNTGrenade>() != nullptr,
                  shipped.kind == WeaponKind::Grenade);
    }
}

} // namespace
} // namespace game::testing
