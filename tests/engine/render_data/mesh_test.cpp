// Primitive and voxel meshes: closed, outward-facing surfaces of the asked size; and a mesh's
// identity, which tells the renderer's GPU copies apart where an address cannot.
#include "engine/render_data/mesh.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <utility>

namespace engine {
namespace {

/// Sum over triangles of (centroid · area-weighted normal) / 3: the enclosed volume for a closed
/// surface wound counter-clockwise seen from outside (negative when inside-out).
float SignedVolume(const Mesh& mesh) {
    float volume = 0.0f;
    // Each three indices are one triangle, so the index count has to be a multiple of three.
    for (std::size_t i = 0; i < mesh.Indices().size(); i += 3) {
        const Vec3 a = mesh.Vertices()[mesh.Indices()[i]].position;
        const Vec3 b = mesh.Vertices()[mesh.Indices()[i + 1]].position;
        const Vec3 c = mesh.Vertices()[mesh.Indices()[i + 2]].position;
        // The signed volume of the tetrahedron between the triangle and the origin. Triangles
        // facing the origin count negative, so on a closed surface the parts outside cancel,
        // wherever the origin lies.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0f;
    }
    return volume;
}

TEST(Meshes, PrimitivesEncloseTheirVolumeFacingOutwards) {
    constexpr float Pi = 3.14159265f;
    struct Case {
        const char* name;
        Mesh mesh;
        float volume;
        float tolerance;
    };
    // The tolerance is a share of the volume, looser for round shapes because flat facets only
    // approximate them. The capsule's height of 2 includes its caps: less two radii of 0.5, the
    // straight part is 1 long, and the caps together make one sphere.
    const std::vector<Case> cases{
        {"box", MakeBox({1, 2, 3}), 6.0f, 1e-4f},
        {"sphere", MakeSphere(0.5f, 48, 24), 4.0f / 3.0f * Pi * 0.125f, 0.01f},
        {"cylinder", MakeCylinder(0.5f, 2.0f, 48), Pi * 0.25f * 2.0f, 0.01f},
        {"capsule", MakeCapsule(0.5f, 2.0f, 48, 12), Pi * 0.25f * 1.0f + 4.0f / 3.0f * Pi * 0.125f,
         0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SignedVolume(c.mesh), c.volume, c.volume * c.tolerance);
        for (std::uint32_t index : c.mesh.Indices())
            ASSERT_LT(index, c.mesh.Vertices().size());
    }
    // A plane encloses nothing, so its winding is checked through the normal of its first three
    // vertices instead.
    const Mesh plane = MakePlane(4.0f);
    EXPECT_EQ(plane.TriangleCount(), 2u);
    const Vec3 a = plane.Vertices()[0].position, b = plane.Vertices()[1].position,
               c = plane.Vertices()[2].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "the plane faces up";
    EXPECT_TRUE(MakePrimitive(PrimitiveShape::None).Vertices().empty());
}

TEST(Meshes, VoxelModelsDropTheFacesBetweenNeighbours) {
    const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const Mesh two = MakeVoxelMesh({{{0, 0, 0}, red}, {{1, 0, 0}, blue}}, 0.5f);
    EXPECT_EQ(two.TriangleCount(), 20u) << "12 faces less the 2 shared ones";
    // A cell of side 0.5 holds 0.125. The total stays right without the shared faces because the
    // surface is still closed.
    EXPECT_NEAR(SignedVolume(two), 2 * 0.125f, 1e-5);
    int blueVertices = 0;
    for (const MeshVertex& v : two.Vertices())
        blueVertices += v.colour == blue;
    // The blue cell keeps five faces, each with four vertices in its own colour; none are shared
    // with the red cell.
    EXPECT_EQ(blueVertices, 5 * 4);
    // Cells that do not touch hide nothing, so both keep their 12 triangles.
    EXPECT_EQ(MakeVoxelMesh({{{0, 0, 0}, red}, {{5, 0, 0}, red}}).TriangleCount(), 24u);
}

TEST(MeshIdentity, AMeshMadeWhereAFreedOneLivedIsANewMesh) {
    // The same storage for both, so the second mesh has the first one's address for certain.
    alignas(Mesh) std::byte storage[sizeof(Mesh)];
    Mesh* first = new (storage) Mesh(MakeBox());
    // Copied out now, because the first mesh is gone by the time the ids are compared.
    const std::uint64_t firstId = first->Id();
    // Objects placed in raw storage are not destroyed by themselves, so each needs this call, the
    // first one before its storage is used again.
    first->~Mesh();
    Mesh* second = new (storage) Mesh(MakeBox());
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    EXPECT_NE(second->Id(), firstId) << "same address, same data, yet another mesh";
    EXPECT_NE(second->Id(), 0u);
    second->~Mesh();
}

TEST(MeshIdentity, CopiesAreNewMeshesAndChangesMoveTheVersionOn) {
    Mesh box = MakeBox();
    const std::uint64_t id = box.Id(), version = box.Version();

    const Mesh copy = box;
    EXPECT_NE(copy.Id(), id);
    EXPECT_EQ(copy.Vertices().size(), box.Vertices().size());
    EXPECT_EQ(box.Version(), version) << "being copied is no change";

    // AddVertex returns the new vertex's index, which makes it valid for the triangle that
    // follows. Each of the two calls moves the version on by one.
    const std::uint32_t at = box.AddVertex({Vec3(0.0f, 2.0f, 0.0f), {}, {}});
    box.AddTriangle(0, 1, at);
    EXPECT_EQ(box.Id(), id) << "an edited mesh is still the same mesh";
    EXPECT_EQ(box.Version(), version + 2) << "one step per edit";
    EXPECT_EQ(box.TriangleCount(), 13u);

    // Assignment brings in new data but leaves the identity with the target object, so only the
    // version tells that the old data is stale.
    box = MakePlane();
    EXPECT_EQ(box.Id(), id);
    EXPECT_GT(box.Version(), version + 2) << "new data by assignment";
    EXPECT_EQ(box.TriangleCount(), 2u);

    // Read before the move, since the move changes the source's version too.
    const std::uint64_t assigned = box.Version();
    Mesh taker = std::move(box);
    EXPECT_NE(taker.Id(), id);
    EXPECT_EQ(taker.TriangleCount(), 2u);
    EXPECT_TRUE(box.Indices().empty()); // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_GT(box.Version(), assigned) << "emptied by the move";
}

TEST(MeshIdentity, ATriangleMustNameVerticesThatExist) {
    Mesh mesh;
    mesh.AddVertex({});
    // With one vertex the only valid index is 0, so 1 is the first one out of range. The death
    // test runs the call in a child process, and this process goes on.
    EXPECT_DEATH(mesh.AddTriangle(0, 0, 1), "names a vertex past the mesh's 1; add the vertices");
}

} // namespace
} // namespace engine
