// Copies of entity templates: whole linked groups, remapped links, independent copies.
#include "engine/entities/world.h"
#include "tests/engine/entities/test_components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace engine::test {
namespace {

// A three-entity template: a root and two parts; part A links to part B and to an entity that is
// not in the group (a shared one, whose link must be kept).
class EntityTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        shared = world.Create();
        root = world.Create();
        partA = world.Create();
        partB = world.Create();
        for (const Entity e : {root, partA, partB})
            world.Add<TemplateTag>(e);
        world.Add<Position>(partA, {1, 2});
        world.Add<Position>(partB, {3, 4});
        world.Add<SleepingTag>(partB);
        world.Add<Link>(partA, {partB, shared});
        world.Add<Link>(root, {root, partA});
        world.Add<LinkedGroup>(root).Items = {root, partA, partB};
    }

    World world;
    Entity shared, root, partA, partB;
};

TEST_F(EntityTemplates, CopyHoldsTheWholeGroupWithRemappedLinks) {
    const Entity copy = world.CreateFromTemplate(root);
    ASSERT_NE(copy, root);
    const std::vector<Entity>& members = world.Get<LinkedGroup>(copy).Items;
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0], copy);
    const Entity copyA = members[1];
    const Entity copyB = members[2];
    for (const Entity e : members) {
        EXPECT_TRUE(world.IsAlive(e));
        EXPECT_FALSE(world.Has<TemplateTag>(e)) << e;
        EXPECT_THAT((std::vector<Entity>{root, partA, partB}),
                    ::testing::Not(::testing::Contains(e)));
    }
    EXPECT_EQ(world.Get<Link>(copyA).Target, copyB); // inside the group: remapped
    EXPECT_EQ(world.Get<Link>(copyA).Other, shared); // outside the group: kept
    EXPECT_EQ(world.Get<Link>(copy).Target, copy);
    EXPECT_EQ(world.Get<Link>(copy).Other, copyA);
    EXPECT_EQ(world.Get<Position>(copyB).X, 3);
    EXPECT_TRUE(world.Has<SleepingTag>(copyB));
    EXPECT_FALSE(world.Has<Position>(copy));

    // Queries see the copy but not the template.
    EXPECT_EQ(world.CountMatching<Position>(), 2u);
    EXPECT_EQ(world.CountMatching<TemplateTag>(), 3u);
}

TEST_F(EntityTemplates, CopiesAreIndependentOfTheTemplateAndOfEachOther) {
    const Entity first = world.CreateFromTemplate(root);
    const Entity second = world.CreateFromTemplate(root);
    const Entity firstA = world.Get<LinkedGroup>(first)[1];
    const Entity secondA = world.Get<LinkedGroup>(second)[1];
    EXPECT_NE(firstA, secondA);
    EXPECT_EQ(world.Get<Link>(secondA).Target, world.Get<LinkedGroup>(second)[2]);

    world.Get<Position>(firstA).X = 50;
    world.Get<LinkedGroup>(first).Items.pop_back();
    EXPECT_EQ(world.Get<Position>(partA).X, 1);
    EXPECT_EQ(world.Get<Position>(secondA).X, 1);
    EXPECT_EQ(world.Get<LinkedGroup>(root).Size(), 3u);
    EXPECT_EQ(world.Get<LinkedGroup>(second).Size(), 3u);

    // Destroying a copy with its group leaves the template and the other copy whole.
    const std::vector<Entity> secondMembers = world.Get<LinkedGroup>(second).Items;
    world.DestroyWithGroup(second);
    for (const Entity e : secondMembers)
        EXPECT_FALSE(world.IsAlive(e));
    for (const Entity e : {root, partA, partB, first, firstA, shared})
        EXPECT_TRUE(world.IsAlive(e));
}

TEST_F(EntityTemplates, SingleEntityTemplateCopiesJustItself) {
    const Entity single = world.Create();
    world.Add<TemplateTag>(single);
    world.Add<Health>(single, {5});
    const std::size_t before = world.AliveCount();
    const Entity copy = world.CreateFromTemplate(single);
    EXPECT_EQ(world.AliveCount(), before + 1);
    EXPECT_EQ(world.Get<Health>(copy).Points, 5);
    EXPECT_FALSE(world.Has<TemplateTag>(copy));
    EXPECT_FALSE(world.Has<LinkedGroup>(copy));
}

using EntityTemplatesDeathTest = EntityTemplates;

TEST_F(EntityTemplatesDeathTest, BrokenGroupsAssert) {
    world.Destroy(partB);
    EXPECT_DEATH((void)world.CreateFromTemplate(root),
                 "lists Entity\\(3:1\\) in its LinkedGroup but "
                 "that entity is not alive");
}

} // namespace
} // namespace engine::test
