// The adapter between the cube body components and the view's cube instances.
#include "app/voxel_cube_view.h"

#include "engine/entities/conversion/body_components.h"
#include "engine/entities/world.h"
#include "game/voxel/explosion_components.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace app {
namespace {

// The one place that names the body components (see the file comment).
using CubePosition = engine::BodyPosition;
using CubeRotation = engine::BodyRotation;
using CubeScale = engine::BodyScaleMatrix;
using CubeBox = engine::BodyBox;
using CubeColourOf = engine::BodyColour;

/// The cube's model colour (the enemies' red when it has none), each cube a shade lighter or
/// darker so that a pile reads as cubes.
engine::Colour CubeColour(engine::World& world, engine::Entity entity) {
    engine::Colour c{0.93f, 0.26f, 0.22f, 1.0f};
    if (const CubeColourOf* own = world.TryGet<CubeColourOf>(entity)) c = own->Value;
    const std::uint32_t h = entity.Index * 2654435761u;
    const float shade = 0.9f + 0.1f * static_cast<float>((h >> 24) & 0xff) / 255.0f;
    return {c.r * shade, c.g * shade, c.b * shade, c.a};
}

} // namespace

void GatherVoxelCubes(engine::World& world, std::vector<render::CubeInstance>& out) {
    out.reserve(out.size() + world.CountMatching<game::VoxelComponent, CubePosition>());
    world.Each<game::VoxelComponent, CubePosition, CubeRotation, CubeScale, CubeBox>(
        [&world, &out](engine::Entity entity, const game::VoxelComponent&,
                       const CubePosition& position, const CubeRotation& rotation,
                       const CubeScale& scale, const CubeBox& box) {
            // The unit cube becomes the body's box: sized and centred in the body's frame, then
            // scaled, turned and placed as the body is.
            const engine::Mat4 model =
                glm::translate(engine::Mat4(1.0f), position.Value) *
                glm::mat4_cast(rotation.Value) * scale.Value *
                glm::scale(glm::translate(engine::Mat4(1.0f), box.Center), box.Size);
            out.push_back({model, CubeColour(world, entity)});
        });
}

} // namespace app
