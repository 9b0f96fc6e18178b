// What the characters show of a kill, a blow and a wind-up: the presentation hears of each, the
// burst is told the blow's way, and nothing of it changes the fight.
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/render_data/presentation.h"
#include "game/characters/hit_feel.h"
#include "game/voxel/explosion_components.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

struct KillCase {
    const char* name;
    bool headshot;
    Vec3 forceDirection; ///< as a weapon hit passes it: from the struck spot to the weapon
    Vec3 blow;           ///< the way the burst is told the blow went
};

TEST(HitFeel, AKillHoldsThePictureFlashesTheBurstRaisesItsMoneyAndTellsTheBurstTheBlowsWay) {
    const KillCase cases[] = {
        // The weapon met the head on its +x side: the blow went towards −x.
        {"a headshot", true, {0.3f, 0.1f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        // No force given (a body hit, a blast): away from the player's character, level.
        {"a body hit", false, {0.0f, 0.0f, 0.0f}, {-0.8f, 0.0f, 0.6f}},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Arena arena;
        Enemy& enemy = arena.AddEnemy({-4.0f, 0.5f, 3.0f});
        engine::Presentation& shown = arena.engine.Module<engine::Presentation>();
        shown.SetKillReward(110);
        arena.Start();
        enemy.GetDamageAndCheckAlive(1000.0f, nullptr, c.headshot, c.forceDirection);

        EXPECT_EQ(shown.GameRate(), 0.0f) << "the picture holds";
        EXPECT_GT(shown.FlashAtPoint(Vec3(-4.0f, 1.4f, 3.0f)), 0.9f) << "its cubes start white";
        EXPECT_NEAR(shown.ShakeStrength(), KillShake, 1e-6f);
        ASSERT_EQ(shown.Texts().size(), 1u);
        EXPECT_EQ(shown.Texts().front().text, "+110");
        EXPECT_GT(shown.Texts().front().position.y, 2.0f) << "over the body";
        engine::World& world = arena.engine.Module<engine::EntityWorldModule>().GetWorld();
        world.Each<ExplosionEvent>([&](engine::Entity, const ExplosionEvent& request) {
            EXPECT_LT(glm::distance(request.BlowDirection, c.blow), 1e-4f);
        });
        EXPECT_EQ(world.Count<ExplosionEvent>(), 1u);

        // A wave's last kill is the level's to tell: no slow motion from the enemy itself.
        arena.Frames(12);
        EXPECT_EQ(shown.GameRate(), 1.0f);
        EXPECT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    }
}

TEST(HitFeel, AnEnemyInReachRaisesItsArmAndReddensOverItsStrikeTimeThenTheBlowShakesOnce) {
    Arena arena;
    arena.secondChance.emplace(arena.engine); // the window stays open: blows go on coming
    Enemy& enemy = arena.AddEnemy({-1.0f, 0.0f, 0.0f});
    engine::SceneObject& arm = arena.engine.CreateObject("RightArm", &enemy.Object());
    enemy.windUpArm = arm;
    enemy.playerInRange = true;
    engine::Presentation& shown = arena.engine.Module<engine::Presentation>();
    arena.Start();

    arena.Frames(45); // 0.75 s of its 3 s
    const float early = shown.Threat();
    EXPECT_NEAR(early, 0.25f, 0.03f);
    EXPECT_NE(shown.RaiseOf(arm), engine::IdentityRotation);
    EXPECT_GT(shown.LookOf(arm).overlay.a, 0.0f);
    arena.Frames(120);
    EXPECT_GT(shown.Threat(), early + 0.5f) << "the red edge grows as the blow nears";
    EXPECT_EQ(shown.LookOf(*arena.playerObject).overlay.a, 0.0f);

    ASSERT_TRUE(arena.RunUntil([&] { return arena.player->IsDown(); }, 1.0));
    EXPECT_GT(shown.LookOf(*arena.playerObject).overlay.a, 0.8f) << "the struck player flashes";
    EXPECT_GT(shown.ShakeStrength(), 0.9f * PlayerBlowShake);
    const int reports = shown.ReportsTaken();
    arena.Frames(30); // the enemy strikes again every frame while the window is open
    EXPECT_LT(shown.ShakeStrength(), 0.5f) << "one shake for the blow, dying away";
    EXPECT_GT(shown.ReportsTaken(), reports) << "its wind-up is still shown behind the window";
    EXPECT_GT(shown.Threat(), 0.9f);
}

} // namespace
} // namespace game::testing
