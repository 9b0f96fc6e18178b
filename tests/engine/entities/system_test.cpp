// Systems: update order, run conditions, per-system command buffers, construction context.
#include "engine/entities/system.h"
#include "tests/engine/entities/test_components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

// Logs its steps; marks every unmarked Health entity through its command buffer, and records how
// many marked ones it could see during its own step.
class MarkingSystem final : public System {
public:
    MarkingSystem(std::string label, Log& out) : name(std::move(label)), log(out) {}
    int createdCalls = 0;
    int markedSeenInStep = -1;
    float lastDelta = 0;

protected:
    void Created() override {
        ++createdCalls;
        log.push_back(name + " created, world has " + std::to_string(GetWorld().AliveCount()));
    }
    void Step(float deltaSeconds) override {
        lastDelta = deltaSeconds;
        log.push_back(name);
        GetWorld().Each<Health>(Exclude<SleepingTag>{},
                                [&](Entity e, Health&) { Commands().Add<SleepingTag>(e); });
        markedSeenInStep = static_cast<int>(GetWorld().CountMatching<Health, SleepingTag>());
    }

private:
    std::string name;
    Log& log;
};

// Runs only while an entity has Velocity and is not sleeping.
class MovingSystem final : public System {
public:
    explicit MovingSystem(Log& out) : log(out) {
        RunWhenMatching<Velocity>(Exclude<SleepingTag>{});
    }

protected:
    void Step(float) override { log.push_back("moving"); }

private:
    Log& log;
};

TEST(EntitySystems, RunInOrderEachFollowedByItsCommands) {
    World world;
    world.Add<Health>(world.Create());
    Log log;
    auto& first = world.AddSystem<MarkingSystem>("first", log);
    auto& third = world.AddSystem<MarkingSystem>("third", log);
    auto& second = world.AddSystemBefore<MarkingSystem>(third, "second", log);
    EXPECT_EQ(world.SystemCount(), 3u);
    EXPECT_EQ(world.FindSystem<MarkingSystem>(), &first);

    world.Update(0.25f);
    EXPECT_THAT(log,
                ::testing::ElementsAre("first created, world has 1", "third created, world has 1",
                                       "second created, world has 1", "first", "second", "third"));
    // first's additions were deferred during its step, applied before second ran.
    EXPECT_EQ(first.markedSeenInStep, 0);
    EXPECT_EQ(second.markedSeenInStep, 1);
    EXPECT_EQ(third.lastDelta, 0.25f);
    EXPECT_EQ(first.createdCalls, 1);
}

TEST(EntitySystems, RunConditionFollowsTheQuery) {
    World world;
    Log log;
    world.AddSystem<MovingSystem>(log);
    const Entity templ = world.Create();
    world.Add<Velocity>(templ);
    world.Add<TemplateTag>(templ);

    struct Step {
        const char* state;
        std::function<void()> change;
        bool runs;
    };
    Entity mover;
    const std::vector<Step> steps = {
        {"only a template has Velocity", [] {}, false},
        {"a live mover",
         [&] {
             mover = world.Create();
             world.Add<Velocity>(mover);
         },
         true},
        {"the mover sleeps", [&] { world.Add<SleepingTag>(mover); }, false},
        {"the mover wakes", [&] { world.Remove<SleepingTag>(mover); }, true},
        {"the world is emptied", [&] { world.DestroyAll(); }, false},
        {"nothing changed", [] {}, false},
        // A condition found false is not walked again until its pools change: each way an
        // entity can start to match must still be noticed.
        {"a new template",
         [&] {
             mover = world.Create();
             world.Add<Velocity>(mover);
             world.Add<TemplateTag>(mover);
         },
         false},
        {"the template is made live", [&] { world.Remove<TemplateTag>(mover); }, true},
        {"it sleeps", [&] { world.Add<SleepingTag>(mover); }, false},
        {"it sleeps on", [] {}, false},
        {"it goes and a mover takes its place",
         [&] {
             world.Destroy(mover);
             mover = world.Create();
             world.Add<Velocity>(mover);
         },
         true},
    };
    for (const Step& step : steps) {
        step.change();
        log.clear();
        world.Update(1.0f / 60);
        EXPECT_EQ(log.size(), step.runs ? 1u : 0u) << step.state;
    }
    EXPECT_EQ(world.SystemCount(), 1u); // destroy-all keeps the systems
}

} // namespace
} // namespace engine::test
