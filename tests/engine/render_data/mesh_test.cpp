// Primitive and voxel meshes: closed, outward-facing surfaces of the asked size.
#include "engine/render_data/mesh.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

/// Sum over triangles of (centroid · area-weighted normal) / 3: the enclosed volume for a closed
/// surface wound counter-clockwise seen from outside (negative when inside-out).
float SignedVolume(const Mesh& mesh) {
    float volume = 0.0f;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const Vec3 a = mesh.vertices[mesh.indices[i]].position;
        const Vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        const Vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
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
        for (std::uint32_t index : c.mesh.indices)
            ASSERT_LT(index, c.mesh.vertices.size());
    }
    const Mesh plane = MakePlane(4.0f);
    EXPECT_EQ(plane.TriangleCount(), 2u);
    const Vec3 a = plane.vertices[0].position, b = plane.vertices[1].position,
               c = plane.vertices[2].position;
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "the plane faces up";
    EXPECT_TRUE(MakePrimitive(PrimitiveShape::None).vertices.empty());
}

TEST(Meshes, VoxelModelsDropTheFacesBetweenNeighbours) {
    const Colour red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const Mesh two = MakeVoxelMesh({{{0, 0, 0}, red}, {{1, 0, 0}, blue}}, 0.5f);
    EXPECT_EQ(two.TriangleCount(), 20u) << "12 faces less the 2 shared ones";
    EXPECT_NEAR(SignedVolume(two), 2 * 0.125f, 1e-5);
    int blueVertices = 0;
    for (const MeshVertex& v : two.vertices)
        blueVertices += v.colour == blue;
    EXPECT_EQ(blueVertices, 5 * 4);
    EXPECT_EQ(MakeVoxelMesh({{{0, 0, 0}, red}, {{5, 0, 0}, red}}).TriangleCount(), 24u);
}

} // namespace
} // namespace engine
