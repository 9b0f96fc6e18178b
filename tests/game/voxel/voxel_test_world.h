#pragma once
// A small entity world for the explosion tests: cube model templates built the way a level
// scene's conversion makes them, the model references, and a captured log.

#include "engine/core/log.h"
#include "engine/entities/world.h"
#include "engine/math/math.h"
#include "game/voxel/cube_body_components.h"
#include "game/voxel/explosion_authoring.h"
#include "game/voxel/explosion_components.h"
#include "tests/support/quiet_engine_config.h"

#include <cmath>
#include <vector>

namespace game::voxel_test {

using tapstrike::testing_support::CapturedLog;

/// One cube of a model template, relative to the model's origin.
struct CubeSpec {
    engine::Vec3 position{0.0f};
    engine::Vec3 boxCenter{0.0f};
    engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 size{0.1f};
};

/// A template root (no voxel, at `rootPosition`) with its cubes, all linked in its group.
inline engine::Entity MakeModel(engine::World& world, const std::vector<CubeSpec>& cubes,
                                engine::Vec3 rootPosition = engine::Vec3(0.0f)) {
    const engine::Entity root = world.Create();
    world.Add<engine::TemplateTag>(root);
    world.Add<BodyPosition>(root, {rootPosition});
    auto& group = world.Add<engine::LinkedGroup>(root);
    group.Items.push_back(root);
    std::vector<VoxelCubeSource> sources;
    for (const CubeSpec& cell : cubes) {
        const engine::Entity cube = world.Create();
        world.Add<engine::TemplateTag>(cube);
        world.Add<BodyPosition>(cube, {cell.position});
        world.Add<BodyRotation>(cube, {cell.rotation});
        engine::Mat4 scale(1.0f);
        scale[0][0] = cell.size.x;
        scale[1][1] = cell.size.y;
        scale[2][2] = cell.size.z;
        world.Add<BodyScaleMatrix>(cube, {scale});
        world.Add<BodyVelocity>(cube);
        world.Add<BodyMass>(cube);
        world.Add<BodyBox>(cube, {cell.boxCenter, engine::Vec3(1.0f)});
        world.Get<engine::LinkedGroup>(root).Items.push_back(cube);
        sources.push_back({cube, cell.position, cell.boxCenter});
    }
    ConvertExplosionModel(world, sources);
    return root;
}

/// The entity carrying the ExplosionPrefabRef singleton.
inline engine::Entity MakeReferences(engine::World& world, engine::Entity enemy,
                                     engine::Entity civilian) {
    const engine::Entity holder = world.Create();
    AddExplosionPrefabRef(world, holder, enemy, civilian);
    return holder;
}

/// Placed (non-template) cubes of the world.
inline std::vector<engine::Entity> PlacedCubes(engine::World& world) {
    std::vector<engine::Entity> cubes;
    world.Each<VoxelComponent>(
        [&](engine::Entity e, const VoxelComponent&) { cubes.push_back(e); });
    return cubes;
}

inline bool Near(const engine::Vec3& a, const engine::Vec3& b, float tolerance = 1e-5f) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

} // namespace game::voxel_test
