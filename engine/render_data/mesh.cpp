// Mesh identity and editing, and generation of the primitive and voxel meshes.
#include "engine/render_data/mesh.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <tuple>

namespace engine {
namespace {

constexpr float Pi = 3.14159265f;

/// Mesh ids are shared by every Engine in the process, like component type numbers: an id only
/// tells meshes apart and holds no state a test could see.
std::uint64_t NextMeshId() noexcept {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough, since only the uniqueness of the number matters and no other data
    // is published through it. Counting starts at 1, which leaves 0 free.
    return next.fetch_add(1, std::memory_order_relaxed);
}

/// Adds a quad a-b-c-d (counter-clockwise seen from where `normal` points).
void AddQuad(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Colour colour = {}) {
    // The four corners are new vertices, never shared with a neighbouring quad, so each face keeps
    // its own flat normal and colour. The two triangles share the diagonal a-c.
    const std::uint32_t base = mesh.AddVertex({a, normal, colour});
    for (const Vec3& p : {b, c, d})
        mesh.AddVertex({p, normal, colour});
    mesh.AddTriangle(base, base + 1, base + 2);
    mesh.AddTriangle(base, base + 2, base + 3);
}

/// The face of a unit cube centred on `centre` whose outward normal is `axis` (±x, ±y, ±z).
void AddCubeFace(Mesh& mesh, Vec3 centre, Vec3 half, Vec3 axis, Colour colour) {
    // Two axes spanning the face, ordered so that u × v points along the normal.
    Vec3 u = std::abs(axis.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // For axis +x, u is +y and v becomes x × y = +z, so u × v is +x again and the corners below
    // run around the outward normal.
    Vec3 v = glm::cross(axis, u);
    u = glm::cross(v, axis);
    // The product is taken per component: with half (1, 2, 3) and axis -y the face centre moves by
    // (0, -2, 0).
    const Vec3 c = centre + axis * half;
    const Vec3 du = u * half, dv = v * half;
    AddQuad(mesh, c - du - dv, c + du - dv, c + du + dv, c - du + dv, axis, colour);
}

// These serve as face normals and, in MakeVoxelMesh, as the steps to neighbouring cells, so they
// must stay whole unit steps.
constexpr std::array<Vec3, 6> CubeAxes{Vec3(1, 0, 0),  Vec3(-1, 0, 0), Vec3(0, 1, 0),
                                       Vec3(0, -1, 0), Vec3(0, 0, 1),  Vec3(0, 0, -1)};

/// A surface of revolution about y: `profile` gives (radius, y, normal in the xz-radial/y plane)
/// from bottom to top.
Mesh Revolve(const std::vector<std::tuple<float, float, Vec2>>& profile, int segments) {
    // Each profile entry becomes a row of segments + 1 vertices, and neighbouring rows are joined
    // by two triangles per segment. Rows must run from bottom to top, as the winding relies on it.
    Mesh mesh;
    const int rows = static_cast<int>(profile.size());
    for (int r = 0; r < rows; ++r) {
        const auto& [radius, y, n] = profile[static_cast<std::size_t>(r)];
        // The last column repeats the position of the first, so the joining loop can use a + 1
        // without wrapping around.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 out{Sin(a), 0.0f, Cos(a)};
            mesh.AddVertex(
                {out * radius + Vec3(0, y, 0), glm::normalize(out * n.x + Vec3(0, n.y, 0)), {}});
        }
    }
    // Row r starts at vertex r × stride: with 24 segments the stride is 25, and row 2 starts at
    // 50. This holds because the mesh was empty when the rows were added.
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rows; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a =
                static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + stride;
            // Where a row has radius zero, as at a sphere's pole, one of these two triangles
            // collapses to no area and the other closes the cap.
            mesh.AddTriangle(a, a + 1, b + 1);
            mesh.AddTriangle(a, b + 1, b);
        }
    }
    return mesh;
}

// Adds a fan around a centre vertex. The rim gets vertices of its own, because its normals point
// along y while those of a side wall at the same positions point outward; sharing them would
// smooth the edge.
void AddDisc(Mesh& mesh, float radius, float y, bool up, int segments) {
    const Vec3 normal{0.0f, up ? 1.0f : -1.0f, 0.0f};
    const std::uint32_t centre = mesh.AddVertex({{0, y, 0}, normal, {}});
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        mesh.AddVertex({{Sin(a) * radius, y, Cos(a) * radius}, normal, {}});
    }
    for (int s = 0; s < segments; ++s) {
        const std::uint32_t a = centre + 1 + static_cast<std::uint32_t>(s);
        // Angles run from +z towards +x, so centre, a, a + 1 winds around +y; the downward disc
        // swaps the last two to face the other way.
        if (up)
            mesh.AddTriangle(centre, a, a + 1);
        else
            mesh.AddTriangle(centre, a + 1, a);
    }
}

} // namespace

Mesh::Mesh() noexcept : id(NextMeshId()) {}

// The copy takes the data but not the identity: its id is new and its version starts at 0.
Mesh::Mesh(const Mesh& other)
    : vertices(other.vertices), indices(other.indices), id(NextMeshId()) {}

Mesh::Mesh(Mesh&& other) noexcept
    : vertices(std::move(other.vertices)), indices(std::move(other.indices)), id(NextMeshId()) {
    // The source keeps its id, so it is emptied explicitly and its version raised; a GPU copy made
    // under that id then counts as stale.
    other.vertices.clear();
    other.indices.clear();
    ++other.version;
}

// Assignment replaces the data but keeps this mesh's id, so the raised version is the sign that
// the contents changed. Assigning a mesh to itself changes nothing and leaves the version alone.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    vertices = other.vertices;
    indices = other.indices;
    ++version;
    return *this;
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    if (this == &other) return *this;
    vertices = std::move(other.vertices);
    indices = std::move(other.indices);
    // A moved-from vector is valid after assignment but its contents are unspecified, so both are
    // cleared to make the source surely empty.
    other.vertices.clear();
    other.indices.clear();
    ++version;
    ++other.version;
    return *this;
}

std::uint32_t Mesh::AddVertex(const MeshVertex& vertex) {
    vertices.push_back(vertex);
    ++version;
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void Mesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const std::size_t count = vertices.size();
    ENGINE_ASSERT(a < count && b < count && c < count,
                  "triangle {}-{}-{} names a vertex past the mesh's {}; add the vertices first", a,
                  b, c, count);
    indices.insert(indices.end(), {a, b, c});
    ++version;
}

void Mesh::Reserve(std::size_t vertexCount, std::size_t indexCount) {
    vertices.reserve(vertexCount);
    indices.reserve(indexCount);
}

Mesh MakeBox(const Vec3& size) {
    Mesh mesh;
    // Six faces with four vertices each give 24 vertices and 36 indices.
    for (const Vec3& axis : CubeAxes)
        AddCubeFace(mesh, Vec3(0.0f), size * 0.5f, axis, {});
    return mesh;
}

Mesh MakeSphere(float radius, int segments, int rings) {
    // Three segments and two rings are the fewest that still enclose a volume.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<std::tuple<float, float, Vec2>> profile;
    for (int r = 0; r <= rings; ++r) {
        const float polar =
            Pi * static_cast<float>(r) / static_cast<float>(rings); // 0 at the bottom
        // The sine and negated cosine trace a half circle from the bottom pole (0, -1) to the top
        // (0, 1). On a sphere the same pair is the normal, so it is passed on unscaled.
        const float s = Sin(polar), c = -Cos(polar);
        profile.emplace_back(radius * s, radius * c, Vec2(s, c));
    }
    return Revolve(profile, segments);
}

Mesh MakeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // Two rows with horizontal normals make the open wall; the discs close it at the same heights.
    Mesh mesh = Revolve({{radius, -h, {1, 0}}, {radius, h, {1, 0}}}, segments);
    AddDisc(mesh, radius, h, true, segments);
    AddDisc(mesh, radius, -h, false, segments);
    return mesh;
}

Mesh MakeCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    // Half the length of the straight wall: the defaults give 2 × 0.5 - 0.5 = 0.5. A height under
    // twice the radius gives 0, and the shape becomes a sphere.
    const float straight = std::max(0.0f, height * 0.5f - radius);
    std::vector<std::tuple<float, float, Vec2>> profile;
    for (int r = 0; r <= capRings; ++r) { // bottom cap, pole to equator
        const float a = 0.5f * Pi * static_cast<float>(r) / static_cast<float>(capRings);
        profile.emplace_back(radius * Sin(a), -straight - radius * Cos(a), Vec2(Sin(a), -Cos(a)));
    }
    // The equator is added again, raised to the top cap's base; the strip between the two equator
    // rows is the straight wall.
    for (int r = 0; r <= capRings; ++r) { // top cap, equator to pole
        const float a = 0.5f * Pi * static_cast<float>(r) / static_cast<float>(capRings);
        profile.emplace_back(radius * Cos(a), straight + radius * Sin(a), Vec2(Cos(a), Sin(a)));
    }
    return Revolve(profile, segments);
}

Mesh MakePlane(float size) {
    Mesh mesh;
    const float h = size * 0.5f;
    // One quad wound to face +y, with no underside.
    AddQuad(mesh, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
    return mesh;
}

Mesh MakePrimitive(PrimitiveShape shape) {
    switch (shape) {
    case PrimitiveShape::None:
        return {};
    case PrimitiveShape::Box:
        return MakeBox();
    case PrimitiveShape::Sphere:
        return MakeSphere();
    case PrimitiveShape::Capsule:
        return MakeCapsule();
    case PrimitiveShape::Cylinder:
        return MakeCylinder();
    case PrimitiveShape::Plane:
        return MakePlane();
    }
    // Reached only by a value outside the enumeration, which gets an empty mesh like None.
    return {};
}

std::shared_ptr<const Mesh> SharedPrimitive(PrimitiveShape shape) {
    // Immutable once made (a thread-safe static), so sharing it across engines is safe.
    static const auto all = [] {
        constexpr auto names = EnumNames(PrimitiveShape{});
        std::array<std::shared_ptr<const Mesh>, names.size()> made;
        for (const auto& name : names)
            made[static_cast<std::size_t>(name.value)] =
                std::make_shared<const Mesh>(MakePrimitive(name.value));
        return made;
    }();
    // The shape's number is the index, and the array is as long as the EnumNames list. A new shape
    // therefore needs its entry there, with the numbers still running from 0 without gaps. None
    // yields an empty mesh, not a null pointer.
    return all[static_cast<std::size_t>(shape)];
}

Mesh MakeVoxelMesh(const std::vector<Voxel>& voxels, float cubeSize) {
    auto key = [](const glm::ivec3& c) { return std::tuple(c.x, c.y, c.z); };
    // All cells are gathered before any face is made, so the result doesn't depend on whether a
    // neighbour comes earlier or later in the list.
    std::set<std::tuple<int, int, int>> occupied;
    for (const Voxel& v : voxels)
        occupied.insert(key(v.cell));
    Mesh mesh;
    const Vec3 half(cubeSize * 0.5f);
    for (const Voxel& v : voxels) {
        for (const Vec3& axis : CubeAxes) {
            // Two cubes side by side each drop the face towards the other, leaving 10 faces of 12.
            // The test uses whole grid cells, so no rounding can open or hide a face.
            if (occupied.contains(key(v.cell + glm::ivec3(axis))))
                continue; // hidden by a neighbour
            AddCubeFace(mesh, Vec3(v.cell) * cubeSize, half, axis, v.colour);
        }
    }
    return mesh;
}

} // namespace engine
