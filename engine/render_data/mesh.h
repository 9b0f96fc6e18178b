#pragma once
// Triangle meshes as plain vertex and index data: the primitives (box, sphere, capsule,
// cylinder, plane, each about the origin with unit size) and voxel models (coloured cubes with
// the faces between neighbours left out). Triangles wind counter-clockwise seen from outside.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Colour colour; ///< vertex colour, multiplied by the material's
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; ///< three per triangle
    [[nodiscard]] std::size_t TriangleCount() const noexcept { return indices.size() / 3; }
};

enum class PrimitiveShape : std::uint8_t { None, Box, Sphere, Capsule, Cylinder, Plane };

constexpr auto EnumNames(PrimitiveShape) {
    using P = PrimitiveShape;
    return std::array{EnumName<P>{P::None, "None"},         EnumName<P>{P::Box, "Box"},
                      EnumName<P>{P::Sphere, "Sphere"},     EnumName<P>{P::Capsule, "Capsule"},
                      EnumName<P>{P::Cylinder, "Cylinder"}, EnumName<P>{P::Plane, "Plane"}};
}

/// Box of `size` centred on the origin.
[[nodiscard]] Mesh MakeBox(const Vec3& size = Vec3(1.0f));
/// Sphere of `radius` with `segments` around and `rings` from pole to pole.
[[nodiscard]] Mesh MakeSphere(float radius = 0.5f, int segments = 24, int rings = 12);
/// Cylinder along y of total `height`, with flat caps.
[[nodiscard]] Mesh MakeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Capsule along y of total `height` (caps included; at least 2 × radius).
[[nodiscard]] Mesh MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24,
                               int capRings = 6);
/// Square in the xz plane facing up, `size` across.
[[nodiscard]] Mesh MakePlane(float size = 10.0f);
/// The primitive with its default size (an empty mesh for None).
[[nodiscard]] Mesh MakePrimitive(PrimitiveShape shape);

/// One cube of a voxel model at integer grid coordinates.
struct Voxel {
    glm::ivec3 cell{0};
    Colour colour;
};

/// Cubes of `cubeSize` at their cells (cell × cubeSize is a cube's centre); faces shared by two
/// cubes are left out. Each face takes its cube's colour.
[[nodiscard]] Mesh MakeVoxelMesh(const std::vector<Voxel>& voxels, float cubeSize = 1.0f);

} // namespace engine
