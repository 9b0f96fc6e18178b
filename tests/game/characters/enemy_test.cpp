// The enemy: waiting, the approach and the blow after its countdown (none once the level has
// ended), and its deaths from a fall, from passing the player and in a kill zone, each dropping
// the gun and asking for one burst.
#include "engine/entities/conversion/entity_world_module.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/characters/kill_zone.h"
#include "game/voxel/explosion_components.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

TEST(EnemyTest, WaitsUntilItsWaveIsReachedThenWalksLevelAndStrikesAfterThreeSecondsInReach) {
    Arena arena;
    Enemy& enemy = arena.AddEnemy({-6.0f, 0.5f, 0.0f}); // a step above the player's floor
    arena.Start();
    // One second of frames with playerInRange still false: the enemy must not move, however near
    // its turn is.
    arena.Frames(60);
    EXPECT_EQ(enemy.Object().Position(), Vec3(-6.0f, 0.5f, 0.0f));

    enemy.playerInRange = true;
    arena.Frames(5);
    EXPECT_FLOAT_EQ(enemy.AnimT(), 0.5f);                                    // walking
    // RunUntil tests its condition before the first frame, so the walking value of 0.5 is checked
    // first; an AnimT still at 0 would end this wait at once. The enemy stops 2 units short of the
    // player, having walked from x = -6 to -2.
    ASSERT_TRUE(arena.RunUntil([&] { return enemy.AnimT() == 0.0f; }, 2.0)); // within reach
    EXPECT_NEAR(glm::distance(enemy.Object().Position(), Vec3(-2.0f, 0.5f, 0.0f)), 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(enemy.Object().Position().y, 0.5f); // it walks on its own level

    const double reached = arena.engine.GetTime().GameTime();
    ASSERT_TRUE(arena.RunUntil([&] { return !arena.player->alive; }, 4.0));
    // The tolerance of 0.05 s is three frames of 1/60 s. The 4 s limit above leaves room for a
    // late blow to fail here with its measured time.
    EXPECT_NEAR(arena.engine.GetTime().GameTime() - reached, 3.0, 0.05);
    // No second-chance window in this level: the blow is final and the level is lost.
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(arena.level.losses, 1);
}

TEST(EnemyTest, TheCountdownIsGameTimeAndStandsStillWhileTheGameIsFrozen) {
    Arena arena;
    // One unit away is already within reach, so the countdown runs without any walk first.
    Enemy& enemy = arena.AddEnemy({-1.0f, 0.0f, 0.0f});
    enemy.playerInRange = true;
    arena.Start();
    arena.Frames(60);
    // Read as what is left of the countdown after one second of play, not as a rate.
    const float left = enemy.attackSpeed;
    arena.engine.GetTime().SetTimeScale(0.0f);
    // Ten seconds of frames, well over the three-second countdown, so a countdown on real time
    // would have struck.
    arena.Frames(600);
    EXPECT_FLOAT_EQ(enemy.attackSpeed, left);
    EXPECT_TRUE(arena.player->alive);
}

TEST(EnemyTest, OnceTheLevelHasEndedAnEnemyWithinReachStrikesNobody) {
    Arena arena;
    // With this window in place a fatal blow would open it and raise offers to 1, so a blow cannot
    // go unnoticed.
    arena.secondChance.emplace(arena.engine);
    Enemy& enemy = arena.AddEnemy({-1.0f, 0.0f, 0.0f});
    enemy.playerInRange = true;
    arena.Start();
    arena.level.ended = true; // lost by a hostage, say: the failed screen is up
    // Five seconds, longer than the three an enemy in reach needs to strike.
    arena.Frames(5 * 60);
    EXPECT_FLOAT_EQ(enemy.AnimT(), 0.0f) << "within reach";
    EXPECT_TRUE(arena.player->alive);
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(arena.secondChance->offers, 0);
}

enum class Death { Fall, NoFall, PastThePlayer, KillZone, KillZoneOtherCollider };

struct DeathCase {
    const char* name;
    Death how;
    bool dies;
    // Counts only reports of an enemy that is no longer alive, as EnemyDeaths does.
    int reports; // to CalculateKills
};

class EnemyDeathTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(EnemyDeathTest, ADeathDropsTheGunCountsAKillAsksForOneBurstAndRemovesTheEnemy) {
    const DeathCase& c = GetParam();
    Arena arena;
    Enemy& enemy = arena.AddEnemy({-5.0f, 0.0f, 3.0f});
    engine::SceneObject& zone = arena.engine.CreateObject("Kill zone");
    // Straight below the enemy, covering heights -21 to -19. The two fall cases end near -6 and
    // stay clear of it.
    zone.SetPosition({-5.0f, -20.0f, 3.0f});
    zone.AddBehaviour<KillZone>();
    auto& zoneCollider = zone.AddBehaviour<engine::BoxCollider>();
    zoneCollider.isTrigger = true;
    zoneCollider.size = {2.0f, 2.0f, 2.0f};
    arena.Start();
    // This reference can still be asked whether the object is gone after the enemy has been
    // destroyed, which the plain reference to the enemy cannot.
    const engine::Ref<engine::SceneObject> object(enemy.Object());
    // The gun and its body are fetched now because they can't be reached through the enemy once it
    // is removed. They outlive it because the death detaches the gun.
    engine::SceneObject& gun = enemy.myGun->Object();
    engine::RigidBody& gunBody = *enemy.myGun;
    const int killsBefore = GameplayAnalytics::Instance(arena.engine).enemiesKilledOnLevel;

    switch (c.how) {
    case Death::Fall:
        // The limit lies between the two fall cases: a drop of 6.5 kills, a drop of 6 does not.
        enemy.Object().Translate({0.0f, -6.5f, 0.0f});
        break;
    case Death::NoFall:
        enemy.Object().Translate({0.0f, -6.0f, 0.0f});
        break;
    case Death::PastThePlayer:
        // Moves from x = -5 to 0.5, beyond the player at x = 0, at an unchanged height and depth.
        enemy.Object().SetPosition({0.5f, 0.0f, 3.0f});
        break;
    case Death::KillZone:
        // The main collider's centre sits 1 above the object's origin, so an origin at -21 puts it
        // at the zone's centre, -20.
        enemy.Object().SetPosition({-5.0f, -21.0f, 3.0f});
        break;
    case Death::KillZoneOtherCollider:
        // Only the head enters the zone while the enemy's own body stays at its place. Contact by
        // a collider other than the main one must not kill.
        enemy.Object().FindChild("Head")->SetPosition({-5.0f, -20.0f, 3.0f});
        break;
    }
    arena.Frames(3);

    EXPECT_EQ(object.IsGone(), c.dies) << c.name;
    EXPECT_EQ(arena.level.EnemyDeaths(), c.reports);
    engine::World& world = arena.engine.Module<engine::EntityWorldModule>().GetWorld();
    const int kills = GameplayAnalytics::Instance(arena.engine).enemiesKilledOnLevel - killsBefore;
    if (c.dies) {
        EXPECT_EQ(kills, 1);
        // The gun has to be both unparented and no longer kinematic: the first keeps it from being
        // removed with the enemy, the second lets physics move it.
        EXPECT_EQ(gun.Parent(), nullptr);
        EXPECT_FALSE(gunBody.IsKinematic());
        ASSERT_EQ(world.Count<ExplosionEvent>(), 1u);
        world.Each<ExplosionEvent>([](engine::Entity, const ExplosionEvent& ev) {
            EXPECT_FALSE(ev.IsCivilian);
            EXPECT_FLOAT_EQ(ev.Scale, 1.0f);
            EXPECT_FLOAT_EQ(ev.RotationY, 180.0f);
        });
    } else {
        EXPECT_EQ(kills, 0);
        // The enemy may be read only in this branch, since in the other one it has been destroyed.
        EXPECT_TRUE(enemy.alive);
        EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);
    }
    // Checked in every case: the info line appears when the enemy passes the player and, despite
    // its wording, not after a fall.
    EXPECT_EQ(arena.engine.GetLog().HasInfo("height"), c.how == Death::PastThePlayer);
}

// The last argument turns each case's name into part of the test's name, where only letters,
// digits and underscores fit, hence Fall6_5.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyDeathTest,
    ::testing::Values(DeathCase{"Fall6_5", Death::Fall, true, 1},
                      DeathCase{"Fall6", Death::NoFall, false, 0},
                      // Passing the player is reported twice: by the death and by the side check.
                      DeathCase{"PastThePlayer", Death::PastThePlayer, true, 2},
                      DeathCase{"KillZone", Death::KillZone, true, 1},
                      DeathCase{"KillZoneOtherCollider", Death::KillZoneOtherCollider, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnemyTest, TheBurstTakesTheAnimatedBodysHeadingAndHeightAndTheOffset) {
    Arena arena;
    Enemy& enemy = arena.AddEnemy({-5.0f, 0.0f, 3.0f});
    enemy.offset = {0.0f, 0.5f, 0.0f};
    arena.Start();
    enemy.Object().SetRotation(engine::EulerDegrees({0.0f, 30.0f, 0.0f}));
    // Only the height is stretched, so a burst scale of 1.2 must come from the y axis.
    enemy.Object().SetLocalScale({1.0f, 1.2f, 1.0f});
    enemy.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
    enemy.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f)); // the death steps run once

    engine::World& world = arena.engine.Module<engine::EntityWorldModule>().GetWorld();
    ASSERT_EQ(world.Count<ExplosionEvent>(), 1u);
    // The heading is the body's 30 degrees plus a half turn, 210. The offset is added unscaled:
    // the burst sits at height 0.5, not 0.6.
    world.Each<ExplosionEvent>([](engine::Entity, const ExplosionEvent& ev) {
        EXPECT_NEAR(glm::distance(ev.Position, Vec3(-5.0f, 0.5f, 3.0f)), 0.0f, 1e-4f);
        EXPECT_NEAR(ev.RotationY, 210.0f, 1e-3f);
        EXPECT_NEAR(ev.Scale, 1.2f, 1e-5f);
    });
    EXPECT_EQ(arena.level.EnemyDeaths(), 2); // both calls reported
}

} // namespace
} // namespace game::testing
