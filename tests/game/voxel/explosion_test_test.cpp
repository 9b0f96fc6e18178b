// The diagnostic tap-to-explode behaviour, in a headless engine with the voxel systems.
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "game/voxel/explosion_test.h"
#include "game/voxel/voxel_setup.h"
#include "tests/game/voxel/voxel_test_world.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace game::voxel_test {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

using engine::Entity;

class ExplosionTestTaps : public ::testing::Test {
protected:
    engine::Engine engine{QuietEngineConfig()};
    engine::World& world = engine.Module<engine::EntityWorldModule>().GetWorld();
    bool pointerDown = false;
    ExplosionTest& tester = [this]() -> ExplosionTest& {
        ExplosionTest& behaviour =
            engine.CreateObject("ExplosionTest").AddBehaviour<ExplosionTest>();
        behaviour.SetPointerSource([this] { return pointerDown; });
        return behaviour;
    }();
};

TEST_F(ExplosionTestTaps, EachTapRequestsOneEnemyExplosionNearTheOrigin) {
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);

    for (int tap = 0; tap < 20; ++tap) {
        pointerDown = true;
        engine.Frame(1.0f / 60.0f);
        pointerDown = false;
        engine.Frame(1.0f / 60.0f);
    }
    ASSERT_EQ(world.Count<ExplosionEvent>(), 20u); // no systems here: the requests stay
    world.Each<ExplosionEvent>([](Entity, const ExplosionEvent& request) {
        EXPECT_FALSE(request.IsCivilian);
        EXPECT_LE(std::abs(request.Position.x), 1.0f);
        EXPECT_EQ(request.Position.y, 0.0f);
        EXPECT_LE(std::abs(request.Position.z), 1.0f);
        EXPECT_GE(request.RotationY, 0.0f);
        EXPECT_LE(request.RotationY, 360.0f);
        EXPECT_EQ(request.Scale, 1.0f);
    });
}

TEST_F(ExplosionTestTaps, ATapBurstsAModelInTheSameFrame) {
    AddExplosionSystems(world, engine.GetRandom(), engine.GetLog());
    MakeReferences(world, MakeModel(world, {{{0, 1, 0}}, {{0.2f, 1.5f, 0}}}), engine::NullEntity);
    pointerDown = true;
    engine.Frame(1.0f / 60.0f);

    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);
    const std::vector<Entity> cubes = PlacedCubes(world);
    ASSERT_EQ(cubes.size(), 2u);
    for (const Entity cube : cubes)
        EXPECT_TRUE(world.Has<ExplodedTag>(cube));
}

TEST_F(ExplosionTestTaps, WithoutAPointerSourceNothingHappens) {
    tester.SetPointerSource(nullptr);
    pointerDown = true;
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);
}

} // namespace
} // namespace game::voxel_test
