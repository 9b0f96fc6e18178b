// The grenade's radius, the TNT charge's list, the blast effect and the decorative turner.
#include "game/analytics/gameplay_analytics.h"
#include "game/weapons/just_rotate.h"
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

// The grenade's radius is left at its default, so the line-up brackets it: the roots lie about
// 3.5, 5.3 and 8.2 units away and must die, while Far lies about 13.1 away and must live. A
// changed default shows up here as one enemy too many or too few.
TEST(ExplosivesTest, AGrenadeKillsEachEnemyWithinItsRadiusOnceAndSparesEveryoneElse) {
    Arena arena;
    // Distances from the blast at (-10, 0, 0), measured to each root (their colliders reach 1.8
    // up).
    Enemy& near1 = arena.AddEnemy({-13.0f, -1.8f, 0.0f}, "Near 1");
    Enemy& near2 = arena.AddEnemy({-10.0f, -1.8f, 5.0f}, "Near 2");
    Enemy& near3 = arena.AddEnemy({-10.0f, -1.8f, -8.0f}, "Near 3");
    Enemy& far = arena.AddEnemy({-10.0f, -1.8f, 13.0f}, "Far");
    // About 2.2 units from the blast, nearer than any enemy, so only its being a hostage can spare
    // it.
    Hostage& hostage = arena.AddHostage({-12.0f, -1.0f, 0.0f});
    engine::SceneObject& bomb = arena.engine.CreateObject("Grenade");
    bomb.SetPosition({-10.0f, 0.0f, 0.0f});
    auto& grenade = bomb.AddBehaviour<TNTGrenade>();
    grenade.blowPrefab.name = "TestBlast";
    arena.Start();

    grenade.Blow();
    // Plain references still hold because no frame has run since the blast; a dead enemy's object
    // goes when the frame ends.
    for (Enemy* e : {&near1, &near2, &near3})
        EXPECT_FALSE(e->alive) << e->Object().Name();
    EXPECT_TRUE(far.alive);
    EXPECT_TRUE(hostage.alive);
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(GameplayAnalytics::Instance(arena.engine).enemiesKilledOnLevel,
              3); // three colliders each, one kill
    EXPECT_TRUE(arena.engine.GetLog().HasInfo("Near 1"));
    // Destruction is only pending at this point, for the same reason: the object leaves the scene
    // once a frame completes.
    EXPECT_TRUE(bomb.IsBeingDestroyed());
}

TEST(ExplosivesTest, ATntHitsExactlyItsListWhereverTheyStand) {
    Arena arena;
    // Listed stands about 68 units from the charge and Beside half a unit, so a kill chosen by
    // distance would get both of them wrong.
    Enemy& listedFar = arena.AddEnemy({-60.0f, 0.0f, 40.0f}, "Listed");
    Enemy& besideIt = arena.AddEnemy({-5.0f, 0.0f, 0.5f}, "Beside");
    engine::SceneObject& charge = arena.engine.CreateObject("TNT");
    charge.SetPosition({-5.0f, 0.0f, 0.0f});
    auto& tnt = charge.AddBehaviour<TNTLogic>();
    tnt.blowPrefab.name = "TestBlast";
    tnt.humans = {engine::Ref<Human>(listedFar)};
    arena.Start();

    tnt.Blow();
    // Both checks come before the frame below, after which the listed enemy's object is gone and
    // its reference no longer valid.
    EXPECT_FALSE(listedFar.alive);
    EXPECT_TRUE(besideIt.alive);
    arena.Frames(1);
    EXPECT_EQ(arena.CountNamed("TNT"), 0);
}

TEST(ExplosivesTest,
     AWeaponEnteringATntSetsItOffAndGoesInTheSameFrameAndTheBlastGoesAfterFiveSeconds) {
    Arena arena;
    Enemy& listed = arena.AddEnemy({-30.0f, 0.0f, 0.0f});
    const engine::Ref<Enemy> listedRef(listed); // a dead enemy's object goes at the frame's end
    engine::SceneObject& charge = arena.engine.CreateObject("TNT");
    // Shares x 0.5 and y 1.5 with the point thrown at, so the weapon meets the charge at z 6, well
    // short of z 40.
    charge.SetPosition({0.5f, 1.5f, 6.0f});
    auto& tnt = charge.AddBehaviour<TNTLogic>();
    tnt.blowPrefab.name = "TestBlast";
    tnt.humans = {engine::Ref<Human>(listed)};
    charge.AddBehaviour<engine::BoxCollider>().isTrigger = true;
    arena.Start();
    const engine::Ref<engine::SceneObject> weapon(arena.player->weaponInHands->Object());

    arena.player->ThrowWeapon({0.5f, 1.5f, 40.0f}, nullptr);
    ASSERT_TRUE(arena.RunUntil([&] { return !listedRef || !listedRef->alive; }, 1.0));
    EXPECT_TRUE(weapon.IsGone()); // gone at the end of the frame of the contact
    // An assertion, since the wait below for zero blasts would succeed at once if none had
    // appeared. "TestBlast" names the template, "Test blast" the object made from it.
    ASSERT_EQ(arena.CountNamed("Test blast"), 1);
    const double blown = arena.engine.GetTime().GameTime();
    ASSERT_TRUE(arena.RunUntil([&] { return arena.CountNamed("Test blast") == 0; }, 6.0));
    EXPECT_NEAR(arena.engine.GetTime().GameTime() - blown, 5.0, 0.1);
}

TEST(ExplosivesTest, AGrenadeWeaponGoesOffOnArrival) {
    Arena arena;
    // Two units to the side of the point thrown at, so the death comes from the blast on arrival
    // and not from the blade.
    const engine::Ref<Enemy> enemy(arena.AddEnemy({-3.0f, 0.0f, 20.0f})); // goes once it dies
    arena.Start();
    arena.player->currentWeapon = arena.content.Assets().Reference<WeaponData>("TestKnifeData");
    // The hand is emptied, and a frame run to complete the destruction, before UpdateWeaponInHands
    // fills it from the new record.
    arena.player->weaponInHands->Object().Destroy();
    arena.player->weaponInHands.Reset();
    arena.Frames(1);
    // Swap in the grenade knife's template through a copy of the catalog entry.
    WeaponData& grenadeData = arena.content.Assets().Add<WeaponData>("TestGrenadeData");
    grenadeData.weaponPrefab.name = "TestGrenadeKnife";
    arena.player->currentWeapon = arena.content.Assets().Reference<WeaponData>("TestGrenadeData");
    arena.player->UpdateWeaponInHands();
    arena.player->ThrowWeapon({-1.0f, 0.0f, 20.0f}, nullptr); // the floor beside the enemy
    ASSERT_TRUE(arena.RunUntil([&] { return !enemy || !enemy->alive; }, 1.0));
    EXPECT_EQ(arena.CountNamed("Test blast"), 1);
}

TEST(ExplosivesTest, JustRotateTurnsByItsEulersTimesSpeedPerSecond) {
    Arena arena;
    engine::SceneObject& spinner = arena.engine.CreateObject("Spinner");
    auto& rotate = spinner.AddBehaviour<JustRotate>();
    // Speed stays at its default, which must be 5 for these 90 degrees to give 450 a second.
    rotate.rotateEulers = {0.0f, 90.0f, 0.0f};
    arena.Start();
    // Read after Start, so only the ten frames below count towards the turn. DeltaAngle then
    // compares the angles correctly even if they wrap past 360.
    const float before = spinner.EulerAngles().y;
    arena.Frames(10, 0.02f); // 450 degrees per second for 0.2 s
    EXPECT_NEAR(engine::DeltaAngle(before, spinner.EulerAngles().y), 90.0f, 0.01f);
}

} // namespace
} // namespace game::testing
