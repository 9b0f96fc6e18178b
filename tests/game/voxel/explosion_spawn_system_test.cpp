// Spawning cube models for explosion requests: placement, model choice, dropped requests.
#include "game/voxel/explosion_spawn_system.h"
#include "tests/game/voxel/voxel_test_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace game::voxel_test {
namespace {

using engine::Entity;
using engine::Vec3;

class ExplosionSpawn : public ::testing::Test {
protected:
    void SetUp() override { world.AddSystem<ExplosionSpawnSystem>(log); }

    // The log is declared before the world, so it is destroyed after the world and the system that
    // was given it.
    engine::Log log{CapturedLog()};
    engine::World world;
};

// --- placement -------------------------------------------------------------------------------

struct PlacementCase {
    const char* name;
    float rotationY;
    float scale;
    Vec3 cubePosition; // in the template, relative to the model's origin
    Vec3 boxCenter;
    Vec3 expectedOffset; // placed position minus the request's Position
    Vec3 expectedCenter; // placed ColliderCenter
};
// GoogleTest finds this by its name and prints the case's name on a failure instead of the raw
// bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// ExplosionSpawn already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class CubePlacement : public ExplosionSpawn, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(CubePlacement, MovesTurnsAndScalesEachCube) {
    const PlacementCase& c = GetParam();
    const Vec3 origin{3.0f, 0.5f, -1.0f};
    // The tilt and the three different sizes make a lost turn or a swapped axis visible. The root
    // stands at height 5, which must not enter the placed position: the expected offsets count
    // from the request's Position alone.
    const Entity enemy = MakeModel(
        world,
        {{c.cubePosition, c.boxCenter, engine::EulerDegrees({20, 0, 0}), Vec3(0.1f, 0.2f, 0.3f)}},
        Vec3(0.0f, 5.0f, 0.0f));
    // A null civilian does no harm here, because the request's civilian flag is false.
    MakeReferences(world, enemy, engine::NullEntity);
    RequestExplosion(world, {false, origin, c.rotationY, c.scale});
    world.Update(1.0f / 60.0f);

    const std::vector<Entity> cubes = PlacedCubes(world);
    ASSERT_EQ(cubes.size(), 1u);
    const Entity cube = cubes[0];
    EXPECT_TRUE(Near(world.Get<BodyPosition>(cube).Value - origin, c.expectedOffset))
        << "offset " << world.Get<BodyPosition>(cube).Value.x - origin.x << ", "
        << world.Get<BodyPosition>(cube).Value.y - origin.y << ", "
        << world.Get<BodyPosition>(cube).Value.z - origin.z;
    const VoxelComponent& voxel = world.Get<VoxelComponent>(cube);
    EXPECT_TRUE(Near(voxel.ColliderCenter, c.expectedCenter));
    EXPECT_EQ(voxel.ImpulseScale, c.scale);
    // The heading is applied after the cube's own tilt (on the left): tilt 20 about x, then
    // the heading about y.
    const engine::Quat expectedTurn = engine::EulerDegrees({20.0f, c.rotationY, 0.0f});
    // A quaternion and its negative describe the same turn, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(world.Get<BodyRotation>(cube).Value, expectedTurn)), 1.0f, 1e-6f);
    // Size entries scale, the fourth stays 1 and nothing off the diagonal appears.
    const engine::Mat4& size = world.Get<BodyScaleMatrix>(cube).Value;
    EXPECT_FLOAT_EQ(size[0][0], 0.1f * c.scale);
    EXPECT_FLOAT_EQ(size[1][1], 0.2f * c.scale);
    EXPECT_FLOAT_EQ(size[2][2], 0.3f * c.scale);
    EXPECT_EQ(size[3][3], 1.0f);
    EXPECT_EQ(size[3][0], 0.0f);
    EXPECT_EQ(size[0][1], 0.0f);
}

// In Turn90Scale2 the cube at (0.2, 1, 0) turns to (0, 1, −0.2). Doubling gives the offset (0, 2,
// −0.4), while the centre keeps the unscaled value. The case names become part of the test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Requests, CubePlacement,
    ::testing::Values(
        // A turn of 90 degrees maps (x, y, z) to (z, y, −x).
        PlacementCase{"Turn90",
                      90.0f,
                      1.0f,
                      {0.2f, 1.0f, 0.0f},
                      {0, 0, 0},
                      {0.0f, 1.0f, -0.2f},
                      {0.0f, 1.0f, -0.2f}},
        // Scale doubles the offset from Position but not ColliderCenter.
        PlacementCase{"Scale2",
                      0.0f,
                      2.0f,
                      {0.2f, 1.0f, 0.1f},
                      {0, 0, 0},
                      {0.4f, 2.0f, 0.2f},
                      {0.2f, 1.0f, 0.1f}},
        // The box's centre counts in ColliderCenter, not in the body's position.
        PlacementCase{"Turn180WithBoxCentre",
                      180.0f,
                      1.0f,
                      {0.2f, 1.0f, 0.5f},
                      {0.0f, 0.1f, 0.0f},
                      {-0.2f, 1.0f, -0.5f},
                      {-0.2f, 1.1f, -0.5f}},
        PlacementCase{"Turn90Scale2",
                      90.0f,
                      2.0f,
                      {0.2f, 1.0f, 0.0f},
                      {0, 0, 0},
                      {0.0f, 2.0f, -0.4f},
                      {0.0f, 1.0f, -0.2f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExplosionSpawn, LeavesTheTemplateAndTheCopysRootAsTheyWere) {
    const Entity enemy = MakeModel(world, {{{0.2f, 1.0f, 0.0f}}}, Vec3(0.0f, 5.0f, 0.0f));
    // The handle is taken before the update, so the checks below look at the template's own cube
    // and not at a copy.
    const Entity templateCube = world.Get<engine::LinkedGroup>(enemy)[1];
    MakeReferences(world, enemy, engine::NullEntity);
    // The position, heading and scale all differ from neutral values, so a change made to the
    // template by mistake would show.
    const Entity request = RequestExplosion(world, {false, {3, 0, 3}, 90.0f, 2.0f});
    world.Update(1.0f / 60.0f);

    EXPECT_FALSE(world.IsAlive(request));
    EXPECT_TRUE(Near(world.Get<BodyPosition>(templateCube).Value, {0.2f, 1.0f, 0.0f}));
    EXPECT_EQ(world.Get<VoxelComponent>(templateCube).ImpulseScale, 0.0f);
    std::vector<Entity> roots;
    // The template has a LinkedGroup as well, as read above, yet one root is expected. The test
    // relies on Each passing over templates and visiting only the placed copy.
    world.Each<engine::LinkedGroup>(
        [&](Entity e, const engine::LinkedGroup&) { roots.push_back(e); });
    ASSERT_EQ(roots.size(), 1u);
    // The copy's root stays at the template's height of 5 and is not moved to the request's
    // position; only the cubes are placed.
    EXPECT_TRUE(Near(world.Get<BodyPosition>(roots[0]).Value, {0.0f, 5.0f, 0.0f}));
    EXPECT_FALSE(world.Has<VoxelComponent>(roots[0]));
}

TEST_F(ExplosionSpawn, TheBlowOfARequestShiftsEachCubesImpactPointAsTheReferenceSetsIt) {
    const Entity enemy = MakeModel(world, {{{0.2f, 1.0f, 0.0f}}, {{-0.2f, 0.5f, 0.0f}}});
    const Entity holder = MakeReferences(world, enemy, engine::NullEntity);
    // Both values are set before the update, because spawning copies them from the reference into
    // each cube.
    world.Get<ExplosionPrefabRef>(holder).PushSpeed = 6.5f;
    world.Get<ExplosionPrefabRef>(holder).BlowShift = 0.8f;
    ExplosionEvent request{false, {3, 0, 3}, 90.0f, 1.0f};
    // Dropping the height leaves (0, 0, 2), whose unit vector is (0, 0, 1). Times −0.8 this gives
    // the shift (0, 0, −0.8). The request's heading of 90 degrees does not turn it.
    request.BlowDirection = {0.0f, -3.0f, 2.0f}; // only its level part counts, as a unit
    RequestExplosion(world, request);
    RequestExplosion(world, {false, {-3, 0, 3}, 90.0f, 1.0f}); // no blow
    world.Update(1.0f / 60.0f);

    int blown = 0, still = 0;
    for (const Entity cube : PlacedCubes(world)) {
        const VoxelComponent& voxel = world.Get<VoxelComponent>(cube);
        // The push speed comes from the reference, so cubes of both requests carry it, with or
        // without a blow.
        EXPECT_EQ(voxel.PushSpeed, 6.5f);
        // The requests stand at x = 3 and x = −3 and the cubes lie close to them, so the sign of x
        // tells which request a cube belongs to.
        if (world.Get<BodyPosition>(cube).Value.x > 0.0f) {
            ++blown;
            EXPECT_TRUE(Near(voxel.ImpactShift, {0.0f, 0.0f, -0.8f})) << "against the blow";
        } else {
            ++still;
            EXPECT_EQ(voxel.ImpactShift, Vec3(0.0f));
        }
    }
    // The counts keep the loop from passing with no cubes at all: two cubes per model, one model
    // per request.
    EXPECT_EQ(blown, 2);
    EXPECT_EQ(still, 2);
}

// --- model choice ----------------------------------------------------------------------------

TEST_F(ExplosionSpawn, TwoRequestsInOneUpdateMakeTwoModelsAndTheCivilianFlagPicksTheModel) {
    // The models have different numbers of cubes, three and two, so the counts at each place show
    // which model was used.
    const Entity enemy = MakeModel(world, {{{0, 1, 0}}, {{0, 1.5f, 0}}, {{0.1f, 0.5f, 0}}});
    const Entity civilian = MakeModel(world, {{{0, 1, 0}}, {{0, 1.2f, 0}}});
    MakeReferences(world, enemy, civilian);
    RequestExplosion(world, {false, {10, 0, 0}, 0.0f, 1.0f});
    RequestExplosion(world, {true, {-10, 0, 0}, 0.0f, 1.0f});
    world.Update(1.0f / 60.0f);

    EXPECT_EQ(world.Count<ExplosionEvent>(), 0u);
    // There is one group for each placed copy. The two templates are not counted.
    EXPECT_EQ(world.Count<engine::LinkedGroup>(), 2u);
    int atEnemy = 0, atCivilian = 0;
    for (const Entity cube : PlacedCubes(world)) {
        const float x = world.Get<BodyPosition>(cube).Value.x;
        // Cubes lie within 0.1 of x = 10 or x = −10, so a limit of 5 separates them clearly.
        if (x > 5.0f) ++atEnemy;
        if (x < -5.0f) ++atCivilian;
    }
    EXPECT_EQ(atEnemy, 3);
    EXPECT_EQ(atCivilian, 2);
    EXPECT_TRUE(log.ErrorLines().empty());
}

// --- dropped requests ------------------------------------------------------------------------

struct DropCase {
    const char* name;
    int references;     // entities carrying ExplosionPrefabRef
    bool civilianModel; // whether the reference names a civilian model
    bool isCivilian;    // the request's flag
    bool destroyEnemyModel;
    // This is only a piece of the expected error line, so the rest of the wording may change.
    const char* errorPart;
};
void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class DroppedRequest : public ExplosionSpawn, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedRequest, IsRemovedWithOneErrorLineAndNoCubes) {
    const DropCase& c = GetParam();
    const Entity enemy = MakeModel(world, {{{0, 1, 0}}});
    const Entity civilian = c.civilianModel ? MakeModel(world, {{{0, 1, 0}}}) : engine::NullEntity;
    // Zero references and two references are both errors: the system needs exactly one to know
    // which models to use.
    for (int i = 0; i < c.references; ++i)
        MakeReferences(world, enemy, civilian);
    // The model is destroyed after the reference was made, so the reference holds a handle to a
    // dead entity, which is a different case from the null entity.
    if (c.destroyEnemyModel) world.DestroyWithGroup(enemy);
    const Entity request = RequestExplosion(world, {c.isCivilian, {0, 0, 0}, 0.0f, 1.0f});

    world.Update(1.0f / 60.0f);
    // The second update shows that the request is dropped for good. If it were kept and tried
    // again, a second error line would appear.
    world.Update(1.0f / 60.0f);

    EXPECT_FALSE(world.IsAlive(request));
    EXPECT_TRUE(PlacedCubes(world).empty());
    // The size is asserted because the next line reads the first entry.
    ASSERT_EQ(log.ErrorLines().size(), 1u);
    EXPECT_NE(log.ErrorLines()[0].find(c.errorPart), std::string::npos) << log.ErrorLines()[0];
}

// In NoCivilianModel the enemy model exists, yet no cubes may appear: a civilian request does not
// fall back to the enemy model. Each case breaks one condition, so its error text belongs to that
// condition alone.
INSTANTIATE_TEST_SUITE_P(
    Requests, DroppedRequest,
    ::testing::Values(
        DropCase{"NoReference", 0, true, false, false, "holds 0 ExplosionPrefabRef"},
        DropCase{"TwoReferences", 2, true, false, false, "holds 2 ExplosionPrefabRef"},
        DropCase{"NoCivilianModel", 1, false, true, false, "Civilian is the null entity"},
        DropCase{"EnemyModelGone", 1, true, false, true, "no longer exists"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::voxel_test
