// What sets the catalog's weapons apart, each through one throw at a small line-up of enemies:
// the throw's speed, the hand's refill, a blade that pierces, a blast radius, and a pair whose
// second blade flies on or seeks the next enemy. The cases differ only in their numbers.
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace game::testing {
namespace {

using engine::Vec3;

/// The held weapon sits at (-0.5, 1.7, 0.8) (the hand moved to the left, and the record's
/// offset); an enemy placed by Lane has its head on the level line ahead of it, `across` units
/// to the side. Enemies stand to the left (-x) of the player: one past it dies at once.
constexpr Vec3 HandAt{-0.6f, 1.5f, 0.5f};
Vec3 Lane(float across, float ahead) {
    return {-0.5f + across, -0.1f, ahead};
}

/// Seconds a blade at `speed` takes for `distance` units: a death comes about then.
constexpr float Flight(float distance, float speed) {
    return distance / speed;
}

constexpr float Lives = -1.0f;

struct Placed {
    Vec3 at;         ///< root of the enemy (Lane)
    float diesAfter; ///< seconds after the throw; Lives: still alive a second later
};

/// What the case sets; the rest as the plain knife has it.
struct Numbers {
    float refill = 0.3f;        ///< the record's timeBetweenShoots
    float throwSpeed = 85.0f;   ///< set on the held weapon
    int pierce = 0;             ///< set on the held weapon
    float blastRadius = 0.0f;   ///< the grenade's distance (grenade knife only)
    float seekRadius = 0.0f;    ///< the pair's (pair only)
    float followUpDelay = 0.2f; ///< the pair's (pair only)
};

struct MechanicCase {
    const char* story;
    const char* prefab; ///< fixture template: TestKnife, TestDualKnife, TestGrenadeKnife
    Numbers set;
    std::vector<Placed> enemies;                ///< the first is the one tapped, on its head
    std::optional<Vec3> hostage = std::nullopt; ///< a hostage standing by
    bool hostageStruck = false;                 ///< by a blade: its second chance is offered
};

// Distances from the held weapon to the heads: 9.2 to an enemy at Lane(0, 10), 13.2 at 14,
// 17.2 at 18; sqrt(2.5² + 9.2²) = 9.53 to Lane(-2.5, 10).
const MechanicCase MechanicCases[] = {
    {"a plain knife stops in the first of three in line",
     "TestKnife",
     {},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(0, 14), Lives}, {Lane(0, 18), Lives}}},
    {"a blade that pierces one passes through it and sticks in the second",
     "TestKnife",
     {.pierce = 1},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(0, 14), Flight(13.2f, 85)}, {Lane(0, 18), Lives}}},
    {"a blade that pierces more than stand in line strikes them all",
     "TestKnife",
     {.refill = 0.15f, .pierce = 5},
     {{Lane(0, 10), Flight(9.2f, 85)},
      {Lane(0, 14), Flight(13.2f, 85)},
      {Lane(0, 18), Flight(17.2f, 85)}}},
    {"a quicker throw lands in half the time",
     "TestKnife",
     {.refill = 0.5f, .throwSpeed = 170.0f},
     {{Lane(0, 18), Flight(17.2f, 170)}}},
    {"a piercing blade stops in a hostage standing behind the enemy",
     "TestKnife",
     {.pierce = 3},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(0, 18), Lives}},
     Lane(0, 14),
     true},
    {"a blast strikes within its radius and not beyond",
     "TestGrenadeKnife",
     {.blastRadius = 4.0f},
     {{Lane(0, 10), Flight(9.2f, 85)},
      {Lane(-3.0f, 10), Flight(9.2f, 85)},
      {Lane(-6.5f, 10), Lives}},
     Lane(2.0f, 10)},
    {"a pair that does not seek sends its second blade on past the first's point",
     "TestDualKnife",
     {},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(-2.5f, 10), Lives}}},
    {"a seeking pair lands its second blade on the enemy beside, passing over the hostage",
     "TestDualKnife",
     {.seekRadius = 3.0f},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(-2.5f, 10), 0.2f + Flight(9.53f, 85)}},
     Lane(2.0f, 10)},
    {"a pair whose hand refills before its second blade leaves still lands it",
     "TestDualKnife",
     {.refill = 0.15f, .seekRadius = 3.0f},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(-2.5f, 10), 0.2f + Flight(9.53f, 85)}}},
    {"a quicker pair sends its second blade sooner",
     "TestDualKnife",
     {.seekRadius = 3.0f, .followUpDelay = 0.05f},
     {{Lane(0, 10), Flight(9.2f, 85)}, {Lane(-2.5f, 10), 0.05f + Flight(9.53f, 85)}}},
};

TEST(WeaponMechanics, OneThrowStrikesTheEnemiesItsNumbersSayWhenTheySayAndTheHandRefills) {
    for (const MechanicCase& c : MechanicCases) {
        SCOPED_TRACE(c.story);
        Arena arena;
        arena.secondChance.emplace(arena.engine);
        WeaponData& record = arena.content.Assets().Add<WeaponData>("Case weapon");
        record.weaponPrefab.name = c.prefab;
        record.timeBetweenShoots = c.set.refill;
        record.offset = {0.1f, 0.2f, 0.3f};
        arena.progress->currentWeapon = arena.content.Assets().Reference<WeaponData>("Case weapon");
        arena.hand->SetLocalPosition(HandAt);
        std::vector<engine::Ref<Enemy>> enemies;
        for (const Placed& placed : c.enemies)
            enemies.emplace_back(arena.AddEnemy(placed.at));
        engine::SceneObject* hostage = c.hostage ? &arena.AddHostage(*c.hostage).Object() : nullptr;
        arena.Start();

        WeaponLogic& held = *arena.player->weaponInHands;
        const engine::Ref<engine::SceneObject> thrownBlade(held.Object());
        held.throwSpeed = c.set.throwSpeed;
        held.pierce = c.set.pierce;
        if (auto* grenade = held.Object().FindBehaviour<TNTGrenade>())
            grenade->distance = c.set.blastRadius;
        if (WeaponDouble* pair = held.weaponDouble.Get()) {
            pair->seekRadius = c.set.seekRadius;
            pair->followUpDelay = c.set.followUpDelay;
        }
        engine::SceneObject& head = *enemies.front()->Object().FindChild("Head");
        const double thrown = arena.engine.GetTime().GameTime();
        arena.player->ThrowWeaponSpecific(&head, head.Position());

        std::vector<double> diedAfter(enemies.size(), -1.0);
        double refilledAfter = -1.0;
        arena.RunUntil(
            [&] {
                const double since = arena.engine.GetTime().GameTime() - thrown;
                for (std::size_t i = 0; i < enemies.size(); ++i) {
                    const bool dead = !enemies[i] || !enemies[i]->alive;
                    if (dead && diedAfter[i] < 0.0) diedAfter[i] = since;
                }
                if (refilledAfter < 0.0 && arena.player->weaponInHands) refilledAfter = since;
                return false;
            },
            1.0);

        for (std::size_t i = 0; i < enemies.size(); ++i) {
            SCOPED_TRACE("enemy " + std::to_string(i));
            const float expected = c.enemies[i].diesAfter;
            if (expected == Lives) {
                EXPECT_LT(diedAfter[i], 0.0) << "struck, though out of this weapon's reach";
            } else if (diedAfter[i] < 0.0) {
                ADD_FAILURE() << "never struck";
            } else {
                EXPECT_NEAR(diedAfter[i], expected, 2.0 * ArenaDt);
            }
        }
        EXPECT_EQ(arena.secondChance->offers, c.hostageStruck ? 1 : 0)
            << "a blade in the hostage asks for the second chance, a blast never";
        if (c.hostageStruck) {
            EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 0.0f) << "frozen for the window";
            ASSERT_TRUE(thrownBlade);
            EXPECT_EQ(thrownBlade->Parent(), hostage) << "stuck in the hostage, not through it";
        } else {
            EXPECT_NEAR(refilledAfter, c.set.refill, 1.5 * ArenaDt) << "the hand refills as set";
        }
    }
}

// Numbers no throw can work with are refused by the content check, at the member that set them.
TEST(WeaponMechanics, NumbersNoThrowCanWorkWithAreRefusedAtTheirMember) {
    struct Case {
        const char* fields; ///< of the template's WeaponLogic (behaviour 0) or WeaponDouble (1)
        int behaviour;
        std::string expected; ///< the error, after the file's name; empty: none
    };
    const Case cases[] = {
        {"", 0, ""}, // the plain knife's numbers, none of them written
        {R"("spinSpeed": 0, "spinAxis": [0, 0, 0])", 0, ""},
        {R"("throwSpeed": 0)", 0,
         "/objects/0/behaviours/0/fields/throwSpeed: expected a speed above 0 units per second: a "
         "weapon thrown at 0 would hang in front of the hand"},
        {R"("pierce": -1)", 0,
         "/objects/0/behaviours/0/fields/pierce: expected 0 or more enemies to pass through"},
        {R"("spinAxis": [0, 0, 0])", 0,
         "/objects/0/behaviours/0/fields/spinAxis: expected an axis of some length to spin about "
         "(or a spinSpeed of 0 for a weapon that does not turn)"},
        {R"("followUpDelay": -0.1)", 1,
         "/objects/0/behaviours/1/fields/followUpDelay: expected 0 or more seconds before the "
         "second blade"},
        {R"("seekRadius": -2)", 1,
         "/objects/0/behaviours/1/fields/seekRadius: expected 0 (straight on) or more units to "
         "seek an enemy in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const tapstrike::testing_support::TemporaryDirectory folder;
        std::ofstream(folder.path / "build.json") << R"({"scenes": []})";
        std::filesystem::create_directories(folder.path / "templates");
        const std::string logic = c.behaviour == 0 ? c.fields : "";
        const std::string pair = c.behaviour == 1 ? std::string(", ") + c.fields : "";
        std::ofstream(folder.path / "templates" / "W.template.json")
            << R"({"objects": [{"behaviours": [{"type": "WeaponLogic", "fields": {)" << logic
            << R"(}}, {"type": "WeaponDouble", "fields": {"secondWeapon": null)" << pair
            << R"(}}]}]})";
        engine::ContentTypes types;
        RegisterAllContentTypes(types);
        std::vector<std::string> found;
        for (const engine::ContentError& error : engine::CheckContent(folder.path, types))
            found.push_back(error.Text());
        std::vector<std::string> expected;
        if (!c.expected.empty()) expected.push_back("templates/W.template.json: " + c.expected);
        EXPECT_EQ(found, expected);
    }
}

} // namespace
} // namespace game::testing
