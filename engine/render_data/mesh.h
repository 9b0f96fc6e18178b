#pragma once
// Triangle meshes: vertex and index data with an identity the renderer keys its GPU copies by.
// The primitives (box, sphere, capsule, cylinder, plane, each about the origin with unit size)
// and voxel models (coloured cubes with the faces between neighbours left out). Triangles wind
// counter-clockwise seen from outside.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Colour colour; ///< vertex colour, multiplied by the material's
};

/// Triangles with an identity. Every mesh, a copy included, gets an id of its own when it is
/// made, never reused in the process, so a GPU copy found by id is never another mesh's, even at
/// a freed mesh's address. Its version moves on with every change (through the editing calls or
/// an assignment), so a copy that holds an older version is known to be stale.
class Mesh {
public:
    Mesh() noexcept;
    Mesh(const Mesh& other);
    Mesh(Mesh&& other) noexcept; ///< a new mesh; `other` is left empty, its version moved on
    Mesh& operator=(const Mesh& other);
    Mesh& operator=(Mesh&& other) noexcept;
    ~Mesh() = default;

    // --- the data ---
    [[nodiscard]] const std::vector<MeshVertex>& Vertices() const noexcept { return vertices; }
    /// Three per triangle.
    [[nodiscard]] const std::vector<std::uint32_t>& Indices() const noexcept { return indices; }
    [[nodiscard]] std::size_t TriangleCount() const noexcept { return indices.size() / 3; }

    // --- editing (each moves the version on) ---
    /// Appends a vertex and returns its index.
    std::uint32_t AddVertex(const MeshVertex& vertex);
    /// Appends the triangle a-b-c, counter-clockwise seen from outside; the vertices must exist.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Makes room for this many vertices and indices in all, so that a mesh merged from many
    /// meshes grows once (the data and the version stay as they are).
    void Reserve(std::size_t vertexCount, std::size_t indexCount);

    // --- identity ---
    /// Unique for the process's lifetime; never 0.
    [[nodiscard]] std::uint64_t Id() const noexcept { return id; }
    /// Changes since the mesh was made.
    [[nodiscard]] std::uint64_t Version() const noexcept { return version; }

private:
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint64_t id;
    std::uint64_t version = 0;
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
/// The one mesh of each primitive that every renderer drawing it shares: made once for the
/// process at the first call and never changed, so a level's hundreds of boxes are one mesh
/// to make, upload and free.
[[nodiscard]] std::shared_ptr<const Mesh> SharedPrimitive(PrimitiveShape shape);

/// One cube of a voxel model at integer grid coordinates.
struct Voxel {
    glm::ivec3 cell{0};
    Colour colour;
};

/// Cubes of `cubeSize` at their cells (cell × cubeSize is a cube's centre); faces shared by two
/// cubes are left out. Each face takes its cube's colour.
[[nodiscard]] Mesh MakeVoxelMesh(const std::vector<Voxel>& voxels, float cubeSize = 1.0f);

} // namespace engine
