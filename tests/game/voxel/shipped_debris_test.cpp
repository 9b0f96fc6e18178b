// The shipped game's voxel debris: a killed enemy bursts into its cube model, the cubes come to
// rest on the level's entity floor, and moving on leaves the entity world with only what the
// next level converts.
#include "engine/entities/conversion/body_components.h"
#include "engine/entities/conversion/debris_physics_system.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "game/voxel/explosion_components.h"
#include "tests/game/flow/shipped_game.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game::testing {
namespace {

TEST(ShippedDebris, KilledEnemiesRestAsCubesOnTheFloorAndTheNextLevelStartsClean) {
    ShippedGame game;
    ASSERT_TRUE(game.WaitForMainMenu());
    GameCore::instance->ActivateGameLevel();
    auto& entities = game.engine.Module<engine::EntityWorldModule>();
    engine::World& world = entities.GetWorld();
    ASSERT_TRUE(world.HasUnique<ExplosionPrefabRef>()) << "the level converts its cube models";
    EXPECT_EQ(world.CountMatching<engine::BodyMass>(), 0u) << "no cube before a kill";

    ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(0).allEnemiesKilled; }, 60.0));
    const std::size_t cubes = world.CountMatching<engine::BodyMass>();
    EXPECT_GT(cubes, 100u * ShippedGame::Wave(0).humans.size() / 2) << "each killed enemy bursts";
    ASSERT_TRUE(
        game.RunUntil([&] { return entities.Physics().Solver().AwakeBodyCount() == 0; }, 5.0))
        << entities.Physics().Solver().AwakeBodyCount() << " cubes still awake";

    // Every cube lies on the floor (its top is the pattern's land) and none sank through it.
    const float floorTop = LevelController::instance->CurrentPattern().levelLand->Position().y;
    float lowest = 1e9f;
    float highest = -1e9f;
    world.Each<engine::BodyPosition, engine::BodyMass>(
        [&](engine::BodyPosition& p, engine::BodyMass&) {
            lowest = std::min(lowest, p.Value.y);
            highest = std::max(highest, p.Value.y);
        });
    EXPECT_GT(lowest, floorTop) << "a cube sank into the floor";
    EXPECT_LT(highest, floorTop + 2.0f) << "a cube is still in the air or stuck on a character";

    // Moving on empties the world; the next level converts its models and floor again.
    GameCore::instance->ProceedToNextLevel();
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_EQ(world.CountMatching<engine::BodyMass>(), 0u);
    EXPECT_TRUE(world.HasUnique<ExplosionPrefabRef>());
}

} // namespace
} // namespace game::testing
