// A renderer's material list is taken, changed and given back as a whole; its mesh follows the
// primitive unless one is set in code.
#include "engine/core/engine.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/scene/scene_object.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Materials() hands out a copy, so editing it changes nothing on the renderer until SetMaterials()
// puts the whole list back. Changing one entry therefore means take, edit, return, and the other
// entries keep their places.
TEST(MeshRenderers, ReplacingTheFirstMaterialKeepsTheOthers) {
    EngineConfig config;
    config.log.console = false;
    Engine engine(config);
    StoredAsset<Material> skin("Skin"), shirt("Shirt"), boots("Boots"), dead("Dead");
    dead.value.colour = {0.3f, 0.3f, 0.3f, 1.0f};
    MeshRenderer& body = engine.CreateObject("Body").AddBehaviour<MeshRenderer>();
    body.SetMaterials(
        {AssetRef<Material>(skin), AssetRef<Material>(shirt), AssetRef<Material>(boots)});

    std::vector<AssetRef<Material>> list = body.Materials();
    list[0] = AssetRef<Material>(dead);
    EXPECT_EQ(body.FirstMaterial(), &skin.value) << "the list handed out is a copy";
    body.SetMaterials(list);
    const auto now = body.Materials();
    // Stops the test here if the size is wrong, as the indexing below would read past the end.
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].Name(), "Dead");
    EXPECT_EQ(now[1].Name(), "Shirt");
    EXPECT_EQ(now[2].Name(), "Boots");

    body.primitive = PrimitiveShape::Capsule;
    const std::size_t capsule = body.GetMesh().Vertices().size();
    body.primitive = PrimitiveShape::Box;
    // Six faces with four vertices of their own make 24, so the mesh was rebuilt after the
    // primitive changed.
    EXPECT_EQ(body.GetMesh().Vertices().size(), 24u);
    EXPECT_NE(capsule, 24u);
    body.SetMesh(std::make_shared<const Mesh>(MakeVoxelMesh({{{0, 0, 0}, {}}})));
    // A single cell has no neighbour to hide a face: six faces of two triangles.
    EXPECT_EQ(body.GetMesh().TriangleCount(), 12u);
}

} // namespace
} // namespace engine
