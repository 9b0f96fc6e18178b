// The voxel explosion in a headless engine with content: the shipped cube models burst once and
// come to rest on the floor's entity copy; a level scene loaded, cleaned and loaded again brings
// its templates and its reference singleton back.
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/debris_physics_system.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "game/content_types.h"
#include "game/voxel/cube_body_components.h"
#include "game/voxel/explosion_components.h"
#include "game/voxel/explosion_spawn_system.h"
#include "game/voxel/explosion_system.h"
#include "game/voxel/voxel_model.h"
#include "game/voxel/voxel_setup.h"
#include "tests/game/voxel/voxel_test_world.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace game::voxel_test {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

using engine::Entity;
using engine::Vec3;

// Runs the voxel explosion with real content, from request to resting cubes. Content is opened and
// the conversion and systems are installed; the level's objects then become templates, a reference
// singleton and a floor entity, and a request places and pushes one model whose cubes the debris
// solver brings to rest. One test uses the shipped models, the other loads, empties and reloads a
// small test level. Both advance the engine in fixed steps of this length and judge the result by
// measuring the placed cubes.
constexpr float Dt = 1.0f / 60.0f;

class VoxelWorld : public ::testing::Test {
protected:
    void Open(const std::string& folder) {
        content.Types() = AllContentTypes();
        (void)content.Open(folder); // other folders' content is checked elsewhere
    }

    // The cast drops any fraction, so a run can end up to one frame short. 5 seconds means about
    // 300 frames.
    void RunSeconds(float seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds / Dt); ++frame)
            engine.Frame(Dt);
    }

    /// The placed (non-template) cubes, and the lowest corner and deepest sinking among them.
    struct Pile {
        std::size_t cubes = 0;
        std::size_t pushed = 0;
        float deepest = 0.0f; // how far the lowest corner of any cube is below `floorTop`
    };
    // Measures the placed cubes against a floor at the given height. An empty world also gives a
    // depth of 0, so a depth check means something only beside a check of the cube count.
    Pile Cubes(float floorTop) {
        Pile pile;
        world.Each<VoxelComponent, BodyPosition, BodyRotation, BodyScaleMatrix>(
            [&](Entity cube, const VoxelComponent&, const BodyPosition& position,
                const BodyRotation& rotation, const BodyScaleMatrix& scale) {
                ++pile.cubes;
                pile.pushed += world.Has<ExplodedTag>(cube);
                // The scale matrix holds the cube's size on its diagonal and the rotation is kept
                // apart, so half the diagonal gives the half extents: a 0.1 cube gives 0.05.
                const Vec3 half =
                    0.5f * Vec3(scale.Value[0][0], scale.Value[1][1], scale.Value[2][2]);
                // The three low bits of the index choose the signs of x, y and z. Corner 5, binary
                // 101, is +x, -y, +z. A tilted cube reaches lowest at a corner, so its centre
                // alone would not show how far it sinks.
                for (int corner = 0; corner < 8; ++corner) {
                    const Vec3 local{corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                     corner & 4 ? half.z : -half.z};
                    // Starting from 0, the maximum ignores corners above the floor. With the floor
                    // at 0.5, a corner at 0.49 counts as 0.01 deep.
                    pile.deepest = std::max(pile.deepest,
                                            floorTop - (position.Value + rotation.Value * local).y);
                }
            });
        return pile;
    }

    [[nodiscard]] engine::DebrisWorld& Solver() {
        return engine.Module<engine::EntityWorldModule>().Physics().Solver();
    }

    // Declared before the two references below because they are taken from its modules.
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    engine::World& world = engine.Module<engine::EntityWorldModule>().GetWorld();
};

TEST_F(VoxelWorld, AnExplosionBurstsOneShippedModelWhoseCubesComeToRestOnTheFloorEntity) {
    Open(TAPSTRIKE_CONTENT_DIR);
    const VoxelModel* enemyModel = content.Assets().Find<VoxelModel>("VoxelEnemyModel");
    ASSERT_NE(enemyModel, nullptr);
    // The push system holds the model height as a constant, so the shipped asset has to agree with
    // it.
    EXPECT_FLOAT_EQ(enemyModel->Height(), ExplosionSystem::ModelHeight);

    // A level's pieces, made at run time: the reference object and the floor's entity copy,
    // moved to its land after it was made (as the level controller does).
    SetUpVoxelWorld(engine);
    engine::SceneObject& level = engine.CreateObject("Level");
    ASSERT_NE(content.CreateCopy("VoxelModels", &level), nullptr);
    engine::SceneObject* floor = content.CreateCopy("EntityFloor", &level);
    ASSERT_NE(floor, nullptr);
    floor->SetPosition({0.0f, 0.5f, 0.0f});
    // The frame gives the new objects their conversion before the singleton and the templates are
    // looked up.
    engine.Frame(Dt);

    ASSERT_TRUE(world.HasUnique<ExplosionPrefabRef>());
    const ExplosionPrefabRef models = world.GetUnique<ExplosionPrefabRef>();
    const std::size_t cubeCount = enemyModel->Cells().size();
    ASSERT_GE(cubeCount, 200u) << "a few hundred cubes";
    // The group lists the template's root as well as its cubes, hence one more than the cell
    // count.
    EXPECT_EQ(world.Get<engine::LinkedGroup>(models.Enemy).Size(), cubeCount + 1);
    EXPECT_EQ(world.Get<engine::LinkedGroup>(models.Civilian).Size(),
              content.Assets().Get<VoxelModel>("VoxelCivilianModel").Cells().size() + 1);
    EXPECT_EQ(world.Count<VoxelComponent>(), 0u) << "only templates so far";

    RequestExplosion(world, {false, {1.0f, 0.5f, 2.0f}, 30.0f, 1.0f});
    engine.Frame(Dt);
    // 0.5 is the height the floor was moved to, and the request was placed at the same height.
    const Pile burst = Cubes(0.5f);
    EXPECT_EQ(burst.cubes, cubeCount) << "exactly one model";
    EXPECT_EQ(burst.pushed, cubeCount);
    EXPECT_EQ(Solver().BodyCount(), cubeCount);
    // A push draws from this generator, so its state works as a record: if it is the same after
    // the cubes have settled, no further push took place.
    const std::uint32_t generatorAfterPush =
        world.FindSystem<ExplosionSystem>()->Generator().State();

    RunSeconds(5.0f);
    const Pile rest = Cubes(0.5f);
    EXPECT_EQ(rest.cubes, cubeCount);
    EXPECT_EQ(Solver().AwakeBodyCount(), 0u) << "every cube asleep";
    EXPECT_LE(rest.deepest, 0.1f * 0.12f) << "no cube sinks into the floor entity";
    EXPECT_EQ(world.FindSystem<ExplosionSystem>()->Generator().State(), generatorAfterPush)
        << "no cube was pushed a second time";
    world.Each<VoxelComponent, BodyVelocity>(
        [](Entity, const VoxelComponent&, const BodyVelocity& velocity) {
            EXPECT_LT(glm::length(velocity.Linear), 0.2f);
        });
}

TEST_F(VoxelWorld, CleaningTheWorldAndLoadingTheLevelAgainRestoresTemplatesAndTheReference) {
    Open(std::string(TAPSTRIKE_TEST_DATA_DIR) + "/game/voxel");
    // Runs frames until the scene is loaded and returns it. Failure is reported with EXPECT
    // because the fatal ASSERT macros cannot be used in a function that returns a value.
    auto load = [&](int buildIndex) {
        auto operation = content.LoadSceneAsync(buildIndex);
        while (!operation->IsDone())
            engine.Frame(Dt);
        EXPECT_FALSE(operation->Failed()) << engine::FormatErrors(operation->Errors());
        return operation->GetScene();
    };
    load(0); // the base scene's set-up object installs the conversion and the systems
    // Kept as the baseline for both rounds, so a level load that added the systems again would
    // show up as a higher count.
    const std::size_t systems = world.SystemCount();
    ASSERT_EQ(systems, 3u) << "spawn, push, physics";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first load" : "after cleaning");
        engine::Scene* levelScene = load(1);
        ASSERT_NE(levelScene, nullptr);
        ASSERT_TRUE(world.HasUnique<ExplosionPrefabRef>());
        // Each template is 18 cubes and a root, so the enemy and civilian models together make 38
        // tagged entities.
        EXPECT_EQ(world.Count<engine::TemplateTag>(), 2u * (18u + 1u)) << "two small models";
        EXPECT_EQ(world.SystemCount(), systems) << "the systems are added once per engine";

        RequestExplosion(world, {true, {0.0f, 1.0f, 0.0f}, 0.0f, 1.0f});
        RunSeconds(4.0f);
        const Pile pile = Cubes(1.0f);
        EXPECT_EQ(pile.cubes, 18u);
        EXPECT_EQ(pile.pushed, 18u);
        EXPECT_LE(pile.deepest, 0.1f * 0.12f);
        EXPECT_EQ(Solver().AwakeBodyCount(), 0u);

        // Moving on: the level goes, then the world is emptied.
        content.UnloadSceneAsync(*levelScene);
        // The unload gets a frame to run before the entities are destroyed.
        engine.Frame(Dt);
        world.DestroyAll();
        // Another frame runs before the checks because the solver keeps its own bodies, and these
        // must be gone too, not just the entities.
        engine.Frame(Dt);
        EXPECT_EQ(world.AliveCount(), 0u);
        EXPECT_EQ(Solver().BodyCount(), 0u);
    }
    // Checked after both rounds, so it covers the request made after the reload as well as the
    // first.
    EXPECT_FALSE(engine.GetLog().HasErrorContaining("request dropped"));
}

} // namespace
} // namespace game::voxel_test
