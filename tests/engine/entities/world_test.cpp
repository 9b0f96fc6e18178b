// Entities, components, queries, unique components and destroy-all of the entity world.
#include "engine/entities/world.h"
#include "tests/engine/entities/test_components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace engine::test {
namespace {

using ::testing::UnorderedElementsAreArray;

// --- entities ---------------------------------------------------------------------------------

TEST(EntityWorld, DestroyedEntitiesNeverAliasNewOnes) {
    World world;
    std::vector<Entity> everCreated;
    // Each round frees its 100 entities before the next begins, so later rounds are handed used
    // slots. Handles from every earlier round are kept to compare against.
    for (int round = 0; round < 4; ++round) {
        std::vector<Entity> batch;
        for (int i = 0; i < 100; ++i)
            batch.push_back(world.Create());
        for (const Entity e : batch) {
            EXPECT_TRUE(world.IsAlive(e));
            EXPECT_EQ(std::count(everCreated.begin(), everCreated.end(), e), 0) << e;
        }
        everCreated.insert(everCreated.end(), batch.begin(), batch.end());
        for (const Entity e : batch)
            world.Destroy(e);
    }
    EXPECT_EQ(world.AliveCount(), 0u);
    for (const Entity e : everCreated)
        EXPECT_FALSE(world.IsAlive(e)) << e;
    // Slots are reused (the table does not grow without bound), with a new generation.
    const Entity reused = world.Create();
    // At most 100 entities were alive at once, so with reuse the index stays below 100 although
    // 400 were created.
    EXPECT_LT(reused.Index, 100u);
    // A first use of a slot has generation 1, so a higher value shows that this slot was used
    // before.
    EXPECT_GT(reused.Generation, 1u);
}

TEST(EntityWorld, NullPlaceholderAndForeignHandlesAreNotAlive) {
    World world;
    World other;
    const Entity mine = world.Create();
    const Entity theirs = other.Create();
    other.Destroy(theirs);
    EXPECT_FALSE(world.IsAlive(NullEntity));
    EXPECT_FALSE(world.IsAlive(Entity{1, 0})); // a placeholder
    // The same slot with another generation: a handle is alive only if both of its parts match.
    EXPECT_FALSE(world.IsAlive(Entity{mine.Index, mine.Generation + 1}));
    EXPECT_EQ(ToString(NullEntity), "Entity(null)");
    EXPECT_EQ(ToString(Entity{1, 0}), "Entity(placeholder 1)");
    std::ostringstream printed;
    printed << Entity{5, 2};
    EXPECT_EQ(printed.str(), "Entity(5:2)");
}

// --- components -------------------------------------------------------------------------------

TEST(EntityWorld, ComponentsAddSetGetHasRemove) {
    World world;
    const Entity e = world.Create();
    world.Add<Position>(e, {1, 2});
    // Get returns a reference into the world, so the assignment changes the stored component.
    world.Get<Position>(e).X = 5;
    EXPECT_EQ(world.Get<Position>(e).X, 5);
    EXPECT_TRUE(world.Has<Position>(e));
    EXPECT_FALSE(world.Has<Velocity>(e));
    // TryGet answers a missing component with null, where Get would assert.
    EXPECT_EQ(world.TryGet<Velocity>(e), nullptr);

    world.Set<Velocity>(e, {3, 4}); // adds when missing
    world.Set<Velocity>(e, {7, 8}); // overwrites when present
    EXPECT_EQ(world.Get<Velocity>(e).Y, 8);

    // The result tells whether there was something to remove, so a second removal is harmless and
    // returns false.
    EXPECT_TRUE(world.Remove<Velocity>(e));
    EXPECT_FALSE(world.Remove<Velocity>(e));
    EXPECT_FALSE(world.Has<Velocity>(e));
    EXPECT_EQ(world.Count<Position>(), 1u);
    // Destroying an entity also takes its components out of their pools.
    world.Destroy(e);
    EXPECT_EQ(world.Count<Position>(), 0u);
}

TEST(EntityWorld, RemovalKeepsTheOtherEntitiesValues) {
    // Pools swap the last value into the hole: every survivor must keep its own value.
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 6; ++i) {
        entities.push_back(world.Create());
        // Each value is derived from the entity's number, so a value that ended up with the wrong
        // entity shows in the check.
        world.Add<Health>(entities.back(), {i * 10});
    }
    // In terms of entity numbers the pool goes from 0 1 2 3 4 5 to 0 5 2 3 4, then to 0 5 2 4 and
    // finally to 4 5 2. Entities 4 and 5 have therefore been moved and 2 has not, and both removal
    // paths, Remove and Destroy, are covered.
    world.Remove<Health>(entities[1]);
    world.Destroy(entities[3]);
    world.Remove<Health>(entities[0]);
    for (const int i : {2, 4, 5})
        EXPECT_EQ(world.Get<Health>(entities[i]).Points, i * 10);
    EXPECT_EQ(world.Count<Health>(), 3u);
}

TEST(EntityWorld, TagsAndBuffers) {
    World world;
    const Entity e = world.Create();
    world.Add<SleepingTag>(e);
    EXPECT_TRUE(world.Has<SleepingTag>(e));
    // Add returns a reference to the new buffer, so the first item can be appended in the same
    // statement.
    world.Add<Path>(e).Append(1.5f);
    world.Get<Path>(e).Append(2.5f);
    EXPECT_EQ(world.Get<Path>(e).Items, (std::vector<float>{1.5f, 2.5f}));
    EXPECT_TRUE(world.Remove<SleepingTag>(e));
    EXPECT_EQ(world.Count<SleepingTag>(), 0u);
}

TEST(EntityWorld, ComponentNamesComeFromRegistrationOrTheType) {
    World world;
    EXPECT_EQ(world.ComponentName<TemplateTag>(), "TemplateTag");
    // Without a registered name, the type's fully qualified name is used.
    EXPECT_EQ(world.ComponentName<Position>(), "engine::test::Position");
    // Registration also works after the name has been asked for, and replaces the one derived from
    // the type.
    world.Register<Position>("Position");
    EXPECT_EQ(world.ComponentName<Position>(), "Position");
}

// --- queries ----------------------------------------------------------------------------------

// Entities named by what they carry: p = Position, v = Velocity, s = SleepingTag, t = template.
class EntityQueries : public ::testing::Test {
protected:
    // The letters of each name decide which components the entity gets, so expected results can be
    // written as names. The entities pt and pvt are templates, which queries pass over unless
    // TemplateTag is asked for.
    void SetUp() override {
        for (const std::string name : {"p", "pv", "pvs", "ps", "v", "pt", "pvt"}) {
            const Entity e = world.Create();
            names[e] = name;
            // Y starts at 0 and the velocity's Y is 2, so one addition of velocity gives exactly 2
            // in the write test below.
            if (name.find('p') != std::string::npos) world.Add<Position>(e, {1, 0});
            if (name.find('v') != std::string::npos) world.Add<Velocity>(e, {0, 2});
            if (name.find('s') != std::string::npos) world.Add<SleepingTag>(e);
            if (name.find('t') != std::string::npos) world.Add<TemplateTag>(e);
        }
    }
    // Runs a query that collects entities and returns their names in visiting order. The lookup
    // uses at(), so an entity that SetUp did not create throws instead of passing unnoticed.
    std::vector<std::string> Visit(const std::function<void(World&, std::vector<Entity>&)>& query) {
        std::vector<Entity> visited;
        query(world, visited);
        std::vector<std::string> result;
        for (const Entity e : visited)
            result.push_back(names.at(e));
        return result;
    }

    World world;
    // Ordering by index alone is enough here because none of the named entities is destroyed, so
    // no two share a slot. A handle with the same index but another generation would find the same
    // name.
    std::map<Entity, std::string, bool (*)(Entity, Entity)> names{
        [](Entity a, Entity b) { return a.Index < b.Index; }};
};

TEST_F(EntityQueries, RequiredExcludedAndTemplates) {
    struct Case {
        const char* query;
        std::function<void(World&, std::vector<Entity>&)> run;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Position",
         [](World& w, auto& out) {
             // The templates pt and pvt have a Position too, but are left out.
             w.Each<Position>([&](Entity e, Position&) { out.push_back(e); });
         },
         {"p", "pv", "pvs", "ps"}},
        {"Position, Velocity",
         [](World& w, auto& out) {
             w.Each<Position, Velocity>([&](Entity e, Position&, Velocity&) { out.push_back(e); });
         },
         {"pv", "pvs"}},
        {"Position without SleepingTag",
         [](World& w, auto& out) {
             w.Each<Position>(Exclude<SleepingTag>{},
                              [&](Entity e, Position&) { out.push_back(e); });
         },
         {"p", "pv"}},
        {"Velocity, Position without SleepingTag",
         [](World& w, auto& out) {
             // Naming the components in another order changes the order of the callback's
             // arguments, not which entities match.
             w.Each<Velocity, Position>(Exclude<SleepingTag>{},
                                        [&](Entity e, Velocity&, Position&) { out.push_back(e); });
         },
         {"pv"}},
        {"SleepingTag",
         [](World& w, auto& out) {
             w.Each<SleepingTag>([&](Entity e, SleepingTag&) { out.push_back(e); });
         },
         {"pvs", "ps"}},
        {"templates asked for explicitly",
         [](World& w, auto& out) {
             // Asking for TemplateTag lifts the usual skipping of templates.
             w.Each<Position, TemplateTag>(
                 [&](Entity e, Position&, TemplateTag&) { out.push_back(e); });
         },
         {"pt", "pvt"}},
        {"templates without Velocity",
         [](World& w, auto& out) {
             // An exclusion combines with an explicit request for templates: pvt has Velocity and
             // drops out.
             w.Each<TemplateTag>(Exclude<Velocity>{},
                                 [&](Entity e, TemplateTag&) { out.push_back(e); });
         },
         {"pt"}},
    };
    for (const Case& c : cases) {
        // Compared without regard to order, so the test does not tie queries to a visiting order.
        EXPECT_THAT(Visit(c.run), UnorderedElementsAreArray(c.expected)) << c.query;
    }
    EXPECT_EQ(world.CountMatching<Position>(), 4u);
    // Of p, pv, pvs and ps, the two with the sleeping tag drop out.
    EXPECT_EQ((world.CountMatching<Position>(Exclude<SleepingTag>{})), 2u);
    EXPECT_EQ((world.CountMatching<Position, TemplateTag>()), 2u);
    // Only the entity v has Velocity but no Position.
    EXPECT_TRUE(world.AnyMatching<Velocity>(Exclude<Position>{}));
    // pvs has both components, but its Position excludes it, so nothing matches.
    EXPECT_FALSE((world.AnyMatching<Velocity, SleepingTag>(Exclude<Position>{})));
    EXPECT_EQ(world.CountMatching<Health>(), 0u); // never added anywhere
}

TEST_F(EntityQueries, ValuesAreWritableDuringTheWalk) {
    // Reaches pv and pvs, whose Y goes from 0 to 2; pvt is a template and is passed over.
    world.Each<Position, Velocity>([](Position& p, const Velocity& v) { p.Y += v.Y; });
    // Non-structural changes to other pools are fine mid-walk too.
    world.Each<Position>([&](Entity e, Position&) { world.Set<Health>(e, {1}); });
    for (const auto& [e, name] : names) {
        if (name == "pv" || name == "pvs") {
            EXPECT_EQ(world.Get<Position>(e).Y, 2) << name;
        }
        if (name == "p") {
            EXPECT_EQ(world.Get<Position>(e).Y, 0);
        }
    }
    // One Health for each of the four non-template entities with a Position.
    EXPECT_EQ(world.Count<Health>(), 4u);
}

using EntityQueriesDeathTest = EntityQueries;

TEST_F(EntityQueriesDeathTest, StructuralChangesToWalkedPoolsAssert) {
    struct Case {
        const char* change;
        // Called from inside the walk with the entity being visited, so the change hits a pool in
        // use.
        std::function<void(World&, Entity)> run;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"add to the walked pool", [](World& w, Entity) { w.Add<Position>(w.Create()); },
         "Add of component .*Position.* while a query over .*Position is running; record it in a "
         "CommandBuffer"},
        {"remove from the walked pool", [](World& w, Entity e) { w.Remove<Position>(e); },
         "Remove of component .*Position"},
        {"add an excluded tag", [](World& w, Entity e) { w.Add<SleepingTag>(e); },
         "Add of component .*SleepingTag"},
        {"destroy a walked entity", [](World& w, Entity e) { w.Destroy(e); },
         "Destroy \\(removal\\) of component"},
        {"destroy everything", [](World& w, Entity) { w.DestroyAll(); },
         "DestroyAll while a query"},
    };
    for (const Case& c : cases) {
        // The query requires Position and excludes SleepingTag, and both pools are guarded: adding
        // the excluded tag asserts as well. Each death test runs its statement in a child process,
        // so the world here stays unchanged for the next case.
        EXPECT_DEATH(world.Each<Position>(Exclude<SleepingTag>{},
                                          [&](Entity e, Position&) { c.run(world, e); }),
                     c.message)
            << c.change;
    }
}

TEST(EntityWorldDeathTest, MisuseNamesTheEntityAndTheFix) {
    World world;
    // The messages below print handles as index:generation. In a fresh world the first entity is
    // 0:1 and the second 1:1.
    const Entity e = world.Create();
    world.Add<Health>(e);
    const Entity gone = world.Create();
    world.Destroy(gone);
    EXPECT_DEATH((void)world.Get<Position>(e),
                 "Get<engine::test::Position>: Entity\\(0:1\\) has no "
                 "engine::test::Position; check Has");
    // This entity never had a Health, but the message reports the dead entity, not the missing
    // component.
    EXPECT_DEATH((void)world.Get<Health>(gone), "Get<engine::test::Health>: Entity\\(1:1\\) is not "
                                                "alive \\(it was destroyed");
    EXPECT_DEATH(world.Add<Health>(e), "already has a engine::test::Health; use Set");
    EXPECT_DEATH(world.Destroy(gone), "Destroy: Entity\\(1:1\\) is not alive");
    // Generation 0 marks a placeholder, which gets its own message instead of the one for dead
    // entities.
    EXPECT_DEATH(world.Add<Health>(Entity{1, 0}), "command-buffer placeholder");
}

// --- unique components ------------------------------------------------------------------------

TEST(EntityWorld, UniqueComponentReadAndWrite) {
    World world;
    const Entity settings = world.Create();
    world.Add<Health>(settings, {3});
    const Entity templ = world.Create(); // templates do not count
    // A value unlike the other one, so that reading the template by mistake would show.
    world.Add<Health>(templ, {99});
    world.Add<TemplateTag>(templ);

    EXPECT_TRUE(world.HasUnique<Health>());
    // Writes through the returned reference; the next check reads the same value through the
    // entity.
    world.GetUnique<Health>().Points = 4;
    EXPECT_EQ(world.Get<Health>(settings).Points, 4);
    EXPECT_EQ(world.GetUniqueEntity<Health>(), settings);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(world.TryGetUnique<Health>(), nullptr);
    EXPECT_EQ(world.TryGetUnique<Health>()->Points, 4);
}

TEST(EntityWorldDeathTest, UniqueComponentFailsUnlessExactlyOne) {
    // None and two are the counts on either side of the one that is allowed. A new world for each
    // keeps them apart.
    for (const int count : {0, 2}) {
        World world;
        // The registered name is what the message prints, so the pattern below can say Health
        // without its namespace.
        world.Register<Health>("Health");
        for (int i = 0; i < count; ++i)
            world.Add<Health>(world.Create());
        // HasUnique and TryGetUnique report a wrong count through their results; only GetUnique
        // asserts.
        EXPECT_FALSE(world.HasUnique<Health>()) << count;
        EXPECT_EQ(world.TryGetUnique<Health>(), nullptr) << count;
        EXPECT_DEATH((void)world.GetUnique<Health>(),
                     "GetUnique<Health>: expected exactly one entity with Health \\(templates not "
                     "counted\\), found " +
                         std::to_string(count))
            << count;
    }
}

// --- destroy-all ------------------------------------------------------------------------------

TEST(EntityWorld, DestroyAllEmptiesTheWorld) {
    World world;
    std::vector<Entity> before;
    for (int i = 0; i < 5; ++i) {
        before.push_back(world.Create());
        world.Add<Position>(before.back());
    }
    // Queries skip templates by default, so one is included to show that DestroyAll does not.
    world.Add<TemplateTag>(before[0]);
    world.Add<Health>(before[1]); // a unique component
    // Called with no query running; during a walk it would assert.
    world.DestroyAll();

    EXPECT_EQ(world.AliveCount(), 0u);
    EXPECT_EQ(world.Count<Position>(), 0u);
    EXPECT_EQ(world.Count<TemplateTag>(), 0u);
    EXPECT_FALSE(world.HasUnique<Health>());
    for (const Entity e : before)
        EXPECT_FALSE(world.IsAlive(e));
    // The world keeps working, and new entities do not alias the old handles.
    const Entity fresh = world.Create();
    world.Add<Position>(fresh, {7, 7});
    // Only the new entity is found, so none of the five old positions is left over.
    EXPECT_EQ(world.CountMatching<Position>(), 1u);
    EXPECT_EQ(std::count(before.begin(), before.end(), fresh), 0);
}

} // namespace
} // namespace engine::test
