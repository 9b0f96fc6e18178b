// The adapter between the cube body components and the view's cube instances.
#include "app/voxel_cube_view.h"

#include "engine/entities/world.h"
#include "game/voxel/cube_body_components.h"
#include "game/voxel/explosion_components.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace app {
namespace {

// The one place that names the body components (see the file comment).
using CubePosition = game::BodyPosition;
using CubeRotation = game::BodyRotation;
using CubeScale = game::BodyScaleMatrix;
using CubeBox = game::BodyBox;

/// The enemies' cube colour, each cube a shade lighter or darker so a pile reads as cubes.
engine::Colour CubeColour(engine::Entity entity) {
    const std::uint32_t h = entity.Index * 2654435761u;
    const float shade = 0.88f + 0.12f * static_cast<float>((h >> 24) & 0xff) / 255.0f;
    return {0.93f * shade, 0.26f * shade, 0.22f * shade, 1.0f};
}

}  // namespace

void GatherVoxelCubes(engine::World& world, std::vector<render::CubeInstance>& out) {
    out.reserve(out.size() + world.CountMatching<game::VoxelComponent, CubePosition>());
    world.Each<game::VoxelComponent, CubePosition, CubeRotation, CubeScale, CubeBox>(
        [&out](engine::Entity entity, const game::VoxelComponent&, const CubePosition& position,
               const CubeRotation& rotation, const CubeScale& scale, const CubeBox& box) {
            // The unit cube becomes the body's box: sized and centred in the body's frame, then
            // scaled, turned and placed as the body is.
            const engine::Mat4 model = glm::translate(engine::Mat4(1.0f), position.Value) * glm::mat4_cast(rotation.Value) *
                                       scale.Value * glm::scale(glm::translate(engine::Mat4(1.0f), box.Center), box.Size);
            out.push_back({model, CubeColour(entity)});
        });
}

}  // namespace app
