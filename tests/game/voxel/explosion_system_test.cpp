// The one-time push: the velocity formula, the generator's use, one push per cube.
#include "game/voxel/explosion_spawn_system.h"
#include "game/voxel/explosion_system.h"
#include "tests/game/voxel/voxel_test_world.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace game::voxel_test {
namespace {

using engine::Entity;
using engine::Vec3;

// --- the velocity formula --------------------------------------------------------------------

struct PushCase {
    const char* name;
    Vec3 colliderCenter;
    float impulseScale;
    Vec3 angles;            // degrees about x, y, z
    float magnitude;        // the factor m
    Vec3 expected;          // units/s
    Vec3 impactShift{0.0f}; // a blow's shift of the impact point; none in the Part's cases
    float pushSpeed = 5.0f; // as content sets it
};
void PrintTo(const PushCase& c, std::ostream* out) {
    *out << c.name;
}

class PushVelocity : public ::testing::TestWithParam<PushCase> {};

TEST_P(PushVelocity, FollowsTheImpactPointTheTurnAndTheScale) {
    const PushCase& c = GetParam();
    const Vec3 velocity = ExplosionSystem::PushVelocity(
        VoxelComponent{c.colliderCenter, c.impulseScale, c.impactShift, c.pushSpeed}, c.angles,
        c.magnitude);
    EXPECT_TRUE(Near(velocity, c.expected))
        << velocity.x << ", " << velocity.y << ", " << velocity.z;
}

INSTANTIATE_TEST_SUITE_P(
    Cubes, PushVelocity,
    ::testing::Values(
        // At the impact point's height on the vertical axis: nothing to push along.
        PushCase{"AtImpactPoint", {0.0f, 0.64f, 0.0f}, 1.0f, {10, -20, 25}, 1.1f, {0, 0, 0}},
        // Below the impact: d = (0, −0.325, 0), pushed down.
        PushCase{"BelowImpact", {0.0f, 0.14f, 0.0f}, 1.0f, {0, 0, 0}, 1.0f, {0.0f, -1.625f, 0.0f}},
        PushCase{
            "NoTurnUnitFactor", {0.3f, 1.64f, 0.0f}, 1.0f, {0, 0, 0}, 1.0f, {1.5f, 3.25f, 0.0f}},
        PushCase{"ScaleTwoDoubles", {0.3f, 1.64f, 0.0f}, 2.0f, {0, 0, 0}, 1.0f, {3.0f, 6.5f, 0.0f}},
        PushCase{
            "LowestFactor", {0.3f, 1.64f, 0.0f}, 1.0f, {0, 0, 0}, 0.85f, {1.275f, 2.7625f, 0.0f}},
        // A template's cube (ImpulseScale 0) would not move.
        PushCase{"TemplateScale", {0.3f, 1.64f, 0.0f}, 0.0f, {0, 0, 0}, 1.0f, {0, 0, 0}},
        // The turn is the engine's Euler turn: 90 degrees about y maps +x to −z.
        PushCase{"TurnedAboutY", {1.0f, 0.64f, 0.0f}, 1.0f, {0, 90, 0}, 1.0f, {0.0f, 0.0f, -5.0f}},
        // A blow along +x moves the impact point to −x: the cube at the old point flies on with
        // the blow, and one ahead of it faster.
        PushCase{"ABlowCarriesTheCubeAtTheCentre",
                 {0.0f, 0.64f, 0.0f},
                 1.0f,
                 {0, 0, 0},
                 1.0f,
                 {4.0f, 0.0f, 0.0f},
                 {-0.8f, 0.0f, 0.0f}},
        PushCase{"ABlowAndAStrongerPush",
                 {0.3f, 1.64f, 0.0f},
                 1.0f,
                 {0, 0, 0},
                 1.0f,
                 {7.15f, 4.225f, 0.0f},
                 {-0.8f, 0.0f, 0.0f},
                 6.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PushDirection, IsTheLinearBlendTowardsLevel) {
    EXPECT_TRUE(Near(ExplosionSystem::PushDirection({0.0f, 0.14f, 0.0f}), {0.0f, -0.325f, 0.0f}));
    EXPECT_TRUE(Near(ExplosionSystem::PushDirection({-0.4f, 2.64f, 0.7f}), {-0.4f, 1.3f, 0.7f}));
}

TEST(ExplosionConstants, AreTheSinglePrecisionValues) {
    EXPECT_EQ(ExplosionSystem::MaxAngleDeviation, 27.000002f);
    EXPECT_EQ(ExplosionSystem::MaxAngleDeviation, 0.15f * 180.0f);
    EXPECT_EQ(ExplosionSystem::MaxMagnitude - ExplosionSystem::MinMagnitude, 0.29999995f);
    EXPECT_EQ(ExplosionSystem::ImpactPosY, 0.64f);
}

// --- the system ------------------------------------------------------------------------------

class ExplosionPush : public ::testing::Test {
protected:
    static constexpr std::uint32_t Seed = 0xDEADBEEFu;

    void SetUp() override {
        world.AddSystem<ExplosionSpawnSystem>(log);
        push = &world.AddSystem<ExplosionSystem>(XorShiftRandom::FromSeed(Seed));
    }

    engine::Log log{CapturedLog()};
    engine::World world;
    ExplosionSystem* push = nullptr;
};

TEST_F(ExplosionPush, DrawsThreeAnglesThenTheFactorForACube) {
    const Entity enemy = MakeModel(world, {{{0.3f, 1.64f, -0.2f}}});
    MakeReferences(world, enemy, engine::NullEntity);
    RequestExplosion(world, {false, {1, 0, 1}, 0.0f, 1.5f});
    world.Update(1.0f / 60.0f);

    XorShiftRandom mirror = XorShiftRandom::FromSeed(Seed);
    Vec3 angles;
    angles.x = mirror.Range(-27.000002f, 27.000002f);
    angles.y = mirror.Range(-27.000002f, 27.000002f);
    angles.z = mirror.Range(-27.000002f, 27.000002f);
    const float m = mirror.Range(0.85f, 1.15f);
    const Vec3 expected = ExplosionSystem::PushVelocity({{0.3f, 1.64f, -0.2f}, 1.5f}, angles, m);

    const std::vector<Entity> cubes = PlacedCubes(world);
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_EQ(world.Get<BodyVelocity>(cubes[0]).Linear, expected);
    EXPECT_EQ(world.Get<BodyVelocity>(cubes[0]).Angular, Vec3(0.0f));
    EXPECT_EQ(push->Generator().State(), mirror.State());
}

TEST_F(ExplosionPush, PushesEachCubeOnceAndCarriesTheGeneratorAcrossModels) {
    const Entity enemy = MakeModel(world, {{{0, 1, 0}}, {{0.2f, 1.5f, 0}}, {{-0.1f, 0.3f, 0.1f}}});
    MakeReferences(world, enemy, engine::NullEntity);
    RequestExplosion(world, {false, {2, 0, 0}, 0.0f, 1.0f});
    RequestExplosion(world, {false, {-2, 0, 0}, 45.0f, 1.0f});
    world.Update(1.0f / 60.0f); // placed and pushed in the same update

    const std::vector<Entity> cubes = PlacedCubes(world);
    ASSERT_EQ(cubes.size(), 6u);
    for (const Entity cube : cubes) {
        EXPECT_TRUE(world.Has<ExplodedTag>(cube));
        EXPECT_GT(glm::length(world.Get<BodyVelocity>(cube).Linear), 0.5f);
    }
    // Four draws per cube, one generator for both models.
    XorShiftRandom mirror = XorShiftRandom::FromSeed(Seed);
    for (int i = 0; i < 6 * 4; ++i)
        mirror.NextBits();
    EXPECT_EQ(push->Generator().State(), mirror.State());

    // Later updates leave what physics made of the velocities alone.
    for (const Entity cube : cubes)
        world.Get<BodyVelocity>(cube).Linear = Vec3(0.0f, -1.0f, 0.0f);
    EXPECT_FALSE(push->ShouldRun());
    world.Update(1.0f / 60.0f);
    for (const Entity cube : cubes)
        EXPECT_EQ(world.Get<BodyVelocity>(cube).Linear, Vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(push->Generator().State(), mirror.State());
}

TEST_F(ExplosionPush, SameSeedSameBurst) {
    engine::World other;
    other.AddSystem<ExplosionSpawnSystem>(log);
    other.AddSystem<ExplosionSystem>(XorShiftRandom::FromSeed(Seed));
    for (engine::World* w : {&world, &other}) {
        MakeReferences(*w, MakeModel(*w, {{{0, 1, 0}}, {{0.2f, 1.5f, 0}}}), engine::NullEntity);
        RequestExplosion(*w, {false, {0, 0, 0}, 10.0f, 1.0f});
        w->Update(1.0f / 60.0f);
    }
    std::vector<Vec3> a, b;
    for (const Entity e : PlacedCubes(world))
        a.push_back(world.Get<BodyVelocity>(e).Linear);
    for (const Entity e : PlacedCubes(other))
        b.push_back(other.Get<BodyVelocity>(e).Linear);
    EXPECT_EQ(a, b);
}

} // namespace
} // namespace game::voxel_test
