// Entity world benchmarks: the workloads the voxel effects lean on. Figures are per entity
// (items per second in the output; ns per entity = 1e9 / items_per_second).
#include "engine/entities/world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using engine::Entity;
using engine::Exclude;
using engine::World;

struct Position {
    float X = 0, Y = 0, Z = 0;
};
struct Velocity {
    float X = 0, Y = 0, Z = 0;
};
// A component that refers to another entity. RemapEntities passes Target itself to the remapper,
// so the reference inside a component can be dealt with when entities are copied.
struct Link {
    Entity Target;
    static void RemapEntities(Link& link, const engine::EntityRemapper& remap) {
        remap(link.Target);
    }
};
// Has no fields: its presence on an entity is the whole information, and the excluded-tag query
// filters on that.
struct SleepingTag {};

// Iterate 1,000,000 entities with two components, updating one from the other.
void IterateTwoComponents(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    World world;
    for (int i = 0; i < count; ++i) {
        const Entity e = world.Create();
        world.Add<Position>(e);
        // The mask keeps Y between 0 and 7, so entity 10 gets 2 and the velocities are not all
        // alike.
        world.Add<Velocity>(e, {1.0f, static_cast<float>(i & 7), -1.0f});
    }
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        world.Each<Position, Velocity>([dt](Position& p, const Velocity& v) {
            p.X += v.X * dt;
            p.Y += v.Y * dt;
            p.Z += v.Z * dt;
        });
        // Makes the compiler treat the written positions as observed, so it cannot drop the stores
        // of a loop whose results nobody reads.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(IterateTwoComponents)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Create and destroy 100,000 entities (bare, and with two components each).
void CreateDestroy(benchmark::State& state) {
    const int count = 100'000;
    const bool withComponents = state.range(0) != 0;
    World world;
    // Sized once outside the timed loop; each pass overwrites the same slots, so allocating this
    // vector is not measured.
    std::vector<Entity> entities(count);
    for (auto _ : state) {
        for (Entity& e : entities) {
            e = world.Create();
            if (withComponents) {
                world.Add<Position>(e);
                world.Add<Velocity>(e);
            }
        }
        // Destroying starts only after the last create, so all 100,000 entities are alive at once
        // and each pass begins with none left from the one before.
        for (const Entity e : entities)
            world.Destroy(e);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(withComponents ? "with Position+Velocity" : "bare");
}
BENCHMARK(CreateDestroy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Copy a 200-entity linked-group template 1,000 times (copies removed between runs, untimed).
void CopyLinkedGroup(benchmark::State& state) {
    const int members = 200;
    const int copies = 1'000;
    World world;
    const Entity root = world.Create();
    world.Add<engine::TemplateTag>(root);
    auto& group = world.Add<engine::LinkedGroup>(root);
    // The root is a member of its own group, which is why the loop below starts at 1: 1 + 199
    // makes 200.
    group.Append(root);
    for (int i = 1; i < members; ++i) {
        const Entity e = world.Create();
        world.Add<engine::TemplateTag>(e);
        world.Add<Position>(e, {static_cast<float>(i), 0, 0});
        world.Add<Velocity>(e);
        world.Add<Link>(e, {root});
        world.Get<engine::LinkedGroup>(root).Append(e);
    }
    std::vector<Entity> made;
    // Reserved up front so that push_back never reallocates inside the timed part.
    made.reserve(copies);
    for (auto _ : state) {
        for (int i = 0; i < copies; ++i)
            made.push_back(world.CreateFromTemplate(root));
        // Without this untimed clean-up the world would gain 1,000 × 200 = 200,000 entities per
        // pass, and later passes would run against a larger world.
        state.PauseTiming();
        for (const Entity copy : made)
            world.DestroyWithGroup(copy);
        made.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * copies * members);
}
BENCHMARK(CopyLinkedGroup)->Unit(benchmark::kMillisecond);

// A query with an excluded tag over 100,000 entities, half of them tagged.
void QueryWithExcludedTag(benchmark::State& state) {
    const int count = 100'000;
    World world;
    for (int i = 0; i < count; ++i) {
        const Entity e = world.Create();
        world.Add<Position>(e);
        world.Add<Velocity>(e, {1, 1, 1});
        // Even indices get the tag, which leaves 50,000 entities for the query to visit.
        if (i % 2 == 0) world.Add<SleepingTag>(e);
    }
    for (auto _ : state) {
        world.Each<Position, Velocity>(Exclude<SleepingTag>{}, [](Position& p, const Velocity& v) {
            p.X += v.X;
            p.Y += v.Y;
            p.Z += v.Z;
        });
        benchmark::ClobberMemory();
    }
    // Counts all 100,000 entities, the excluded half too, so the time per visited entity is twice
    // the figure derived from this rate.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(QueryWithExcludedTag)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
