#pragma once
// What the view draws of the voxel cubes: every placed cube of the entity world (templates
// excluded), read from the cube body components. The component names live in one place here,
// so when the engine's own body components take over from the game's, one line changes.

#include "render/scene_renderer.h"

namespace engine {
class World;
}

namespace app {

/// Appends a CubeInstance for every cube of `world`: its position, rotation and scale matrix,
/// in the colour of its model.
void GatherVoxelCubes(engine::World& world, std::vector<render::CubeInstance>& out);

}  // namespace app
