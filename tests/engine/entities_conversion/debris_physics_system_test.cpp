// The entity physics: body entities become solver bodies, settle on a static floor entity, write
// their motion back, and go with their entities.
#include "engine/core/log.h"
#include "engine/entities/conversion/debris_physics_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr float CubeSize = 0.12f;

Mat4 Scale(float s) {
    Mat4 m(1.0f);
    m[0][0] = m[1][1] = m[2][2] = s;
    return m;
}

/// A floor entity: a static box whose top face is at y = 0.
Entity AddFloor(World& world) {
    const Entity floor = world.Create();
    world.Add<BodyPosition>(floor, {Vec3(0.0f)});
    world.Add<BodyRotation>(floor);
    world.Add<BodyBox>(floor, {Vec3(0.0f, -0.25f, 0.0f), Vec3(20.0f, 0.5f, 20.0f)});
    return floor;
}

Entity AddCube(World& world, const Vec3& position, const Quat& rotation = IdentityRotation,
               const Vec3& velocity = Vec3(0.0f)) {
    const Entity cube = world.Create();
    world.Add<BodyPosition>(cube, {position});
    world.Add<BodyRotation>(cube, {rotation});
    world.Add<BodyScaleMatrix>(cube, {Scale(CubeSize)});
    world.Add<BodyVelocity>(cube, {velocity, Vec3(0.0f)});
    world.Add<BodyMass>(cube, {0.1f});
    world.Add<BodyBox>(cube);
    return cube;
}

/// The lowest corner of a cube entity's box, from its components.
float LowestCorner(World& world, Entity cube) {
    const Quat rotation = world.Get<BodyRotation>(cube).Value;
    const Vec3 center = world.Get<BodyPosition>(cube).Value;
    const float half = CubeSize * 0.5f;
    float lowest = center.y;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local{corner & 1 ? half : -half, corner & 2 ? half : -half,
                         corner & 4 ? half : -half};
        lowest = std::min(lowest, (center + rotation * local).y);
    }
    return lowest;
}

class EntityPhysics : public ::testing::Test {
protected:
    void Run(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Dt); ++frame)
            world.Update(Dt);
    }

    World world;
    DebrisPhysicsSystem& physics = world.AddSystem<DebrisPhysicsSystem>();
};

TEST_F(EntityPhysics, ADroppedHeapOfCubesComesToRestOnTheFloorEntity) {
    AddFloor(world);
    std::vector<Entity> cubes;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            for (int z = 0; z < 4; ++z) {
                // Loosely stacked and tilted, so they tumble onto each other.
                const Vec3 at{x * 0.13f, 0.3f + y * 0.14f, z * 0.13f};
                cubes.push_back(AddCube(world, at, EulerDegrees({7.0f * x, 11.0f * y, 5.0f * z}),
                                        Vec3(0.5f * (x - 1.5f), 0.0f, 0.3f * (z - 1.5f))));
            }
        }
    }
    world.Update(Dt);
    ASSERT_EQ(physics.Solver().BodyCount(), cubes.size());
    EXPECT_LT(world.Get<BodyPosition>(cubes.back()).Value.y, 0.3f + 3 * 0.14f)
        << "the cubes move in the update that found them";

    Run(4.0f);
    EXPECT_EQ(physics.Solver().AwakeBodyCount(), 0u) << "every cube asleep within four seconds";
    float highest = 0.0f;
    for (const Entity cube : cubes) {
        EXPECT_GE(LowestCorner(world, cube), -0.1f * CubeSize) << "no cube sinks into the floor";
        EXPECT_LT(glm::length(world.Get<BodyVelocity>(cube).Linear), 0.2f);
        highest = std::max(highest, world.Get<BodyPosition>(cube).Value.y);
    }
    EXPECT_GT(highest, 1.5f * CubeSize) << "a heap, not a sheet: cubes rest on cubes";
    EXPECT_LE(physics.Solver().LastStepStats().deepestPenetration, 0.1f * CubeSize);
}

TEST_F(EntityPhysics, BodiesComeAndGoWithTheirEntities) {
    AddFloor(world);
    const Entity a = AddCube(world, {0.0f, 1.0f, 0.0f});
    const Entity b = AddCube(world, {1.0f, 1.0f, 0.0f});
    const Entity model = AddCube(world, {2.0f, 1.0f, 0.0f});
    world.Add<TemplateTag>(model);
    world.Update(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 2u) << "a template is never a body";
    EXPECT_TRUE(physics.BodyOf(model).IsNull());

    // Updates that change no body entity skip discovery; a template made live after them is
    // still found.
    world.Update(Dt);
    world.Remove<TemplateTag>(model);
    world.Update(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 3u);
    EXPECT_FALSE(physics.BodyOf(model).IsNull());

    // A destroyed entity's body goes; a new entity in its slot gets a body of its own.
    world.Destroy(a);
    const Entity c = AddCube(world, {0.0f, 2.0f, 0.0f});
    ASSERT_EQ(c.Index, a.Index);
    world.Update(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 3u);
    EXPECT_NEAR(physics.Solver().Position(physics.BodyOf(c)).y, 2.0f, 0.01f);

    // Losing the body components is leaving the physics too.
    world.Remove<BodyMass>(b);
    world.Remove<BodyBox>(b);
    world.Update(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 2u);

    world.DestroyAll();
    world.Update(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 0u);
    // The floor went too: a cube made now falls through where it was.
    const Entity d = AddCube(world, {0.0f, 0.1f, 0.0f});
    Run(1.0f);
    EXPECT_LT(world.Get<BodyPosition>(d).Value.y, -1.0f);
}

TEST_F(EntityPhysics, AnOffCentreBoxWritesBackTheEntitysOrigin) {
    AddFloor(world);
    // A unit box centred 1 above the origin, scaled by 0.12: its centre is 0.12 above.
    const Entity cube = AddCube(world, {0.0f, 0.5f, 0.0f});
    world.Get<BodyBox>(cube).Center = {0.0f, 1.0f, 0.0f};
    Run(2.0f);
    EXPECT_NEAR(physics.Solver().Position(physics.BodyOf(cube)).y, 0.06f, 0.01f)
        << "resting on the floor";
    EXPECT_NEAR(world.Get<BodyPosition>(cube).Value.y, 0.06f - 0.12f, 0.01f);
}

TEST_F(EntityPhysics, AnEntityWithoutAUsableBodyIsReportedOnce) {
    LogOptions options;
    options.console = false;
    options.capture = true;
    Log log(options);
    World quiet;
    DebrisPhysicsSystem& reporting = quiet.AddSystem<DebrisPhysicsSystem>(DebrisWorldDef{}, &log);
    struct Case {
        const char* problem;
        void (*spoil)(World&, Entity);
    };
    const std::array cases{
        Case{"is not positive", [](World& w, Entity e) { w.Get<BodyMass>(e).Value = 0.0f; }},
        Case{"size of zero",
             [](World& w, Entity e) { w.Get<BodyScaleMatrix>(e).Value[1][1] = 0.0f; }},
        Case{"not finite",
             [](World& w, Entity e) { w.Get<BodyPosition>(e).Value.x = std::nanf(""); }},
    };
    for (const Case& c : cases)
        c.spoil(quiet, AddCube(quiet, Vec3(0.0f)));
    for (int i = 0; i < 3; ++i)
        quiet.Update(Dt);
    EXPECT_EQ(reporting.Solver().BodyCount(), 0u);
    ASSERT_EQ(log.ErrorLines().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NE(log.ErrorLines()[i].find(cases[i].problem), std::string::npos)
            << log.ErrorLines()[i];
    }
}

} // namespace
} // namespace engine
