#pragma once
// What the view draws of the voxel cubes: every placed cube of the entity world (templates
// excluded), read from the entity physics' body components. The component names live in one
// place (voxel_cube_view.cpp), so a rename is one line there.

#include "render/scene_renderer.h"

namespace engine {
class World;
}

namespace app {

/// Appends a CubeInstance for every cube of `world`: its position, rotation and scale matrix,
/// in the colour of its model.
void GatherVoxelCubes(engine::World& world, std::vector<render::CubeInstance>& out);

} // namespace app
