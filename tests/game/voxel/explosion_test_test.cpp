// The diagnostic tap-to-explode behaviour, in a headless engine with the voxel systems.
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "game/content_types.h"
#include "game/voxel/explosion_test.h"
#include "game/voxel/voxel_setup.h"
#include "tests/game/voxel/voxel_test_world.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <string>

namespace game::voxel_test {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

using engine::Entity;

// Drives an ExplosionTest behaviour with taps in a headless engine and checks what each tap leaves
// in the entity world. In the fixture's tests the behaviour reads a plain flag through a given
// pointer source, while the scene test lets it read the engine's scripted pointer. Without the
// explosion systems a tap's ExplosionEvent stays and can be counted; with them it is used up and
// cubes appear instead. Members initialise in declaration order, so the engine has to come before
// the references taken from it, and the flag before the behaviour whose source reads it.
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
        // One frame down and one frame up make every pass a separate press, so 20 passes must
        // leave 20 requests.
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
    // Added in this test and not in the fixture, because the test above counts requests that no
    // system may consume.
    AddExplosionSystems(world, engine.GetRandom(), engine.GetLog());
    // The model has two cubes. The civilian reference can stay null because a tap requests the
    // enemy model.
    MakeReferences(world, MakeModel(world, {{{0, 1, 0}}, {{0.2f, 1.5f, 0}}}), engine::NullEntity);
    pointerDown = true;
    engine.Frame(1.0f / 60.0f);

    // A single Frame call has to cover the whole path: the tap makes the request, the request is
    // consumed, and both cubes are placed and tagged.
    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);
    const std::vector<Entity> cubes = PlacedCubes(world);
    ASSERT_EQ(cubes.size(), 2u);
    for (const Entity cube : cubes)
        EXPECT_TRUE(world.Has<ExplodedTag>(cube));
}

TEST(ExplosionTestInAScene, ThePlayersTapsBurstModels) {
    // Placed by content, with no source handed to it: it reads the engine's pointer.
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    content.Types() = AllContentTypes();
    ASSERT_EQ(
        engine::FormatErrors(content.Open(std::string(TAPSTRIKE_TEST_DATA_DIR) + "/game/voxel")),
        "");
    for (int buildIndex = 0; buildIndex < 3; ++buildIndex) {
        auto load = content.LoadSceneAsync(buildIndex);
        // The load advances with the engine's frames, so its failure state is read once it is
        // done.
        while (!load->IsDone())
            engine.Frame(1.0f / 60.0f);
        ASSERT_FALSE(load->Failed()) << engine::FormatErrors(load->Errors());
    }
    engine::World& world = engine.Module<engine::EntityWorldModule>().GetWorld();
    engine.RunFor(0.5);
    ASSERT_TRUE(PlacedCubes(world).empty());

    engine::ScriptedPointerSource& pointer = engine.Module<engine::PointerInput>().Scripted();
    pointer.Tap({540.0f, 960.0f});
    engine.RunFor(0.5);
    // The first burst is measured, not assumed, so the test holds for a model of another size.
    // With 18 cubes, the second tap must bring the total to 36, which also shows that the first
    // burst's cubes remain.
    const std::size_t oneModel = PlacedCubes(world).size();
    EXPECT_GT(oneModel, 0u);
    pointer.Tap({200.0f, 300.0f});
    engine.RunFor(0.5);
    EXPECT_EQ(PlacedCubes(world).size(), 2u * oneModel) << "one model per tap";
}

TEST_F(ExplosionTestTaps, AGivenSourceStandsInForThePointerUntilItIsTakenAway) {
    engine::ScriptedPointerSource& pointer = engine.Module<engine::PointerInput>().Scripted();
    pointer.Tap({540.0f, 960.0f});
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u) << "the given source says no tap";

    // A null source hands control back to the engine's pointer. The final count of exactly 1 also
    // shows that the tap ignored earlier was not saved up.
    tester.SetPointerSource(nullptr);
    pointer.Tap({540.0f, 960.0f});
    engine.RunFor(0.1);
    EXPECT_EQ(world.Count<ExplosionEvent>(), 1u) << "back on the engine's pointer";
}

} // namespace
} // namespace game::voxel_test
