// Command buffers: recorded order, placeholders, deferred destruction.
#include "engine/entities/command_buffer.h"
#include "tests/engine/entities/test_components.h"

#include <gtest/gtest.h>

namespace engine::test {
namespace {

// Records changes to a world in a buffer, plays them back and checks the result. Recording leaves
// the world alone; ApplyTo runs the commands in order, swaps placeholders for the entities it
// creates and empties the buffer. The death test shows which misuse is caught while recording and
// which only at playback.
TEST(CommandBuffer, AppliesInRecordedOrder) {
    World world;
    const Entity e = world.Create();
    CommandBuffer commands;
    commands.Add<Health>(e, {1});
    commands.Set<Health>(e, {2});
    commands.Remove<Health>(e);
    commands.Add<Health>(e, {3});
    commands.Add<SleepingTag>(e);
    commands.Remove<SleepingTag>(e);
    EXPECT_FALSE(world.Has<Health>(e)); // nothing happens before playback
    // Commands that undo each other are still kept and counted one by one.
    EXPECT_EQ(commands.Size(), 6u);
    commands.ApplyTo(world);
    EXPECT_EQ(world.Get<Health>(e).Points, 3);
    EXPECT_FALSE(world.Has<SleepingTag>(e));
    EXPECT_TRUE(commands.IsEmpty());
    commands.ApplyTo(world); // an applied buffer is empty: nothing runs twice
    EXPECT_EQ(world.Get<Health>(e).Points, 3);
}

TEST(CommandBuffer, PlaceholdersResolveInCommandsAndInComponentValues) {
    World world;
    const Entity existing = world.Create();
    const Entity templ = world.Create();
    world.Add<TemplateTag>(templ);
    world.Add<Health>(templ, {9});

    CommandBuffer commands;
    const Entity a = commands.Create();
    const Entity b = commands.Create();
    const Entity copy = commands.CreateFromTemplate(templ);
    commands.Add<Link>(a, {b, existing});
    // b has no Link yet, so Set adds it. The placeholders inside the value are replaced at
    // playback through Link::RemapEntities.
    commands.Set<Link>(b, {copy, a});
    commands.Set<Health>(copy, {10});
    EXPECT_TRUE(a.IsPlaceholder());
    EXPECT_FALSE(world.IsAlive(a));
    // Taken after recording, yet the three recorded creations are not in it.
    const std::size_t before = world.AliveCount();
    commands.ApplyTo(world);

    EXPECT_EQ(world.AliveCount(), before + 3);
    Entity resolvedA, resolvedB;
    // The new entities are found by content: only a's link has existing as its Other.
    world.Each<Link>(
        [&](Entity e, Link& link) { (link.Other == existing ? resolvedA : resolvedB) = e; });
    ASSERT_TRUE(world.IsAlive(resolvedA));
    ASSERT_TRUE(world.IsAlive(resolvedB));
    EXPECT_EQ(world.Get<Link>(resolvedA).Target, resolvedB);
    EXPECT_EQ(world.Get<Link>(resolvedB).Other, resolvedA);
    const Entity resolvedCopy = world.Get<Link>(resolvedB).Target;
    EXPECT_EQ(world.Get<Health>(resolvedCopy).Points, 10);
    EXPECT_FALSE(world.Has<TemplateTag>(resolvedCopy));
    EXPECT_EQ(world.Get<Health>(templ).Points, 9);
}

TEST(CommandBuffer, DestructionIsDeferredUntilPlayback) {
    World world;
    for (int i = 0; i < 6; ++i)
        world.Add<Health>(world.Create(), {i});
    CommandBuffer commands;
    int visited = 0;
    world.Each<Health>([&](Entity e, Health& health) {
        ++visited;
        // Destroying directly would assert, because the Health pool is being walked. Points 0, 2
        // and 4 are recorded, leaving 1, 3 and 5.
        if (health.Points % 2 == 0) commands.Destroy(e);
        EXPECT_TRUE(world.IsAlive(e));
    });
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(world.Count<Health>(), 6u);
    commands.ApplyTo(world);
    EXPECT_EQ(world.Count<Health>(), 3u);
    world.Each<Health>([](const Health& health) { EXPECT_EQ(health.Points % 2, 1); });
}

TEST(CommandBufferDeathTest, StaleAndForeignEntitiesAssert) {
    World world;
    const Entity e = world.Create();
    {
        CommandBuffer commands;
        commands.Destroy(e);
        // Recording this is accepted; playback destroys e first, so the Add then meets a dead
        // entity.
        commands.Add<Health>(e);
        EXPECT_DEATH(commands.ApplyTo(world),
                     "Add<engine::test::Health>: Entity\\(0:1\\) is not alive");
    }
    CommandBuffer first;
    const Entity placeholder = first.Create();
    CommandBuffer second;
    // A foreign placeholder is rejected at recording, without waiting for ApplyTo.
    EXPECT_DEATH(second.Destroy(placeholder), "was not created by this buffer");
    EXPECT_DEATH(world.Add<Health>(placeholder), "command-buffer placeholder");
}

} // namespace
} // namespace engine::test
