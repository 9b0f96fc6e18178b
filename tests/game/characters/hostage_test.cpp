// The hostage: fear once the wave is reached, relief once per freeing, the fatal hit with the
// second-chance window deciding between death (reported to the level, which loses) and a rescue,
// and no hit at all once the level's result is settled.
#include "engine/render_data/mesh_renderer.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

int Emoji(const Hostage& hostage) {
    return static_cast<int>(hostage.emojiSpawnPos->ChildCount());
}

TEST(HostageTest, ShowsFearOnceTheWaveIsReachedAndReliefOncePerFreeing) {
    Arena arena;
    Hostage& hostage = arena.AddHostage({-5.0f, 0.0f, 2.0f});
    Hostage& freedFirst = arena.AddHostage({-5.0f, 0.0f, -2.0f});
    arena.Start();
    arena.Frames(10);
    EXPECT_EQ(Emoji(hostage), 0);

    freedFirst.SetFree(); // cleared before the player got there: only the relief shows
    hostage.playerInRange = true;
    freedFirst.playerInRange = true;
    arena.Frames(10);
    EXPECT_EQ(Emoji(hostage), 1);
    EXPECT_EQ(Emoji(freedFirst), 1);

    hostage.SetFree();
    arena.Frames(10);
    EXPECT_EQ(Emoji(hostage), 2);
    hostage.SetFree(); // a later report frees it again
    arena.Frames(10);
    EXPECT_EQ(Emoji(hostage), 3);
}

TEST(HostageTest, WithoutAWindowAHitIsFatalAtOnce) {
    Arena arena;
    Hostage& hostage = arena.AddHostage({-5.0f, 0.0f, 2.0f});
    arena.Start();
    hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
    EXPECT_FALSE(hostage.alive);
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
}

TEST(HostageTest, DecliningTheSecondChanceLetsItFallWithTheDeathLookAndIsReportedOnce) {
    Arena arena;
    arena.secondChance.emplace(arena.engine);
    Hostage& hostage = arena.AddHostage({-5.0f, 0.0f, 2.0f});
    auto& renderer = hostage.Object().AddBehaviour<engine::MeshRenderer>();
    renderer.SetMaterials({arena.content.Assets().Reference<engine::Material>("TestSkin")});
    hostage.meshes = {engine::Ref<engine::MeshRenderer>(renderer)};
    hostage.myDeathMaterial = arena.content.Assets().Reference<engine::Material>("TestDeath");
    arena.Start();

    hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 0.0f);
    EXPECT_TRUE(arena.secondChance->open);
    EXPECT_TRUE(hostage.alive);
    hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f)); // ignored by the open window
    EXPECT_EQ(arena.secondChance->offers, 1);

    arena.secondChance->Decline();
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    EXPECT_FALSE(hostage.alive);
    // Reported while it still counts as alive (the level loses on any hostage report).
    ASSERT_EQ(arena.level.reports.size(), 1u);
    EXPECT_EQ(arena.level.reports[0].kind, HumanType::Hostage);
    EXPECT_TRUE(arena.level.reports[0].alive);
    EXPECT_EQ(renderer.Materials()[0].Name(), "TestDeath");
    EXPECT_EQ(Emoji(hostage), 1); // "death"
    arena.Frames(30);
    EXPECT_EQ(Emoji(hostage), 1); // a dead hostage shows nothing more
    hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f); // a hit on a dead one does nothing
    EXPECT_EQ(arena.level.HostageReports(), 1);
}

TEST(HostageTest, ARescueKeepsItAliveRemovesTheWeaponAndResumesTime) {
    Arena arena;
    arena.secondChance.emplace(arena.engine);
    Hostage& hostage = arena.AddHostage({-5.0f, 0.0f, 2.0f});
    engine::SceneObject& knife = arena.engine.CreateObject("Knife");
    arena.Start();

    hostage.GetDamageAndCheckAlive(40.0f, &knife, false, Vec3(0.0f));
    arena.secondChance->Rescue();
    EXPECT_TRUE(hostage.alive);
    EXPECT_TRUE(knife.IsBeingDestroyed());
    EXPECT_TRUE(arena.level.reports.empty());
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
}

TEST(HostageTest, AHitOnAHostageBeingFlownOutOrInALevelThatHasEndedDoesNothing) {
    struct Case {
        const char* story;
        bool evacuating;
        bool levelEnded;
    };
    const Case cases[] = {
        {"flown out after the win", true, false},
        {"left behind the failed screen", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Arena arena;
        arena.secondChance.emplace(arena.engine);
        Hostage& hostage = arena.AddHostage({-5.0f, 0.0f, 2.0f});
        arena.Start();
        hostage.evacuation = c.evacuating;
        arena.level.ended = c.levelEnded;

        hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
        EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
        EXPECT_EQ(arena.secondChance->offers, 0);
        EXPECT_TRUE(hostage.alive);
        EXPECT_TRUE(arena.level.reports.empty());
    }
}

} // namespace
} // namespace game::testing
