// Conversion of cube models and of the reference objects into entity data.
#include "engine/assets/json_field_reader.h"
#include "game/voxel/explosion_authoring.h"
#include "tests/game/voxel/voxel_test_world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace game::voxel_test {
namespace {

using engine::Entity;
using engine::TemplateRef;

TEST(ExplosionModelConversion, VoxelCentreIsPositionInModelPlusBoxCentreAndNoPush) {
    engine::World world;
    const Entity a = world.Create();
    const Entity b = world.Create();
    // Each source holds the entity, its position in the model and its box centre. For a, the
    // height is 1.0 + 0.05 = 1.05; b has a zero box centre and keeps its position.
    const VoxelCubeSource cubes[] = {{a, {0.2f, 1.0f, 0.0f}, {0.0f, 0.05f, 0.0f}},
                                     {b, {-0.1f, 0.4f, 0.3f}, {0.0f, 0.0f, 0.0f}}};
    ExplosionAuthoring().Convert(world, cubes);
    EXPECT_TRUE(Near(world.Get<VoxelComponent>(a).ColliderCenter, {0.2f, 1.05f, 0.0f}));
    EXPECT_TRUE(Near(world.Get<VoxelComponent>(b).ColliderCenter, {-0.1f, 0.4f, 0.3f}));
    // A scale of zero marks the template's cubes as not to be pushed. Spawning writes the
    // request's scale into the placed copies.
    EXPECT_EQ(world.Get<VoxelComponent>(a).ImpulseScale, 0.0f);
}

// Stands in for the conversion pass: each declared template name has an entity template.
class ReferenceConversion : public ::testing::Test {
protected:
    // Call this for each name before Convert needs it. Registering a name twice replaces the
    // earlier entry in the map.
    Entity TemplateFor(const std::string& name) {
        const Entity root = world.Create();
        world.Add<engine::TemplateTag>(root);
        templates[name] = root;
        return root;
    }
    TemplateEntityOf Lookup() {
        // The map is read when the function is called, so templates added after Lookup() are found
        // too. An unregistered name makes at() throw, which fails the test. The function holds
        // this and must not outlive the fixture.
        return [this](const TemplateRef& reference) { return templates.at(reference.name); };
    }

    engine::World world;
    std::map<std::string, Entity> templates;
};

TEST_F(ReferenceConversion, BothModelsBecomeTheSingleton) {
    const Entity enemy = TemplateFor("VoxelEnemy");
    const Entity civilian = TemplateFor("VoxelCivilian");
    ExplosionPrefabRefAuthoring authoring;
    authoring.Enemy = {"VoxelEnemy"};
    authoring.Civilian = {"VoxelCivilian"};
    // The vectors are compared in order, so the enemy has to come before the civilian.
    EXPECT_EQ(authoring.ReferencedTemplates(),
              (std::vector<TemplateRef>{{"VoxelEnemy"}, {"VoxelCivilian"}}));

    const Entity primary = world.Create();
    authoring.Convert(world, primary, Lookup());
    // This stops the test before the component is read from an entity that might not carry it.
    ASSERT_TRUE(world.HasUnique<ExplosionPrefabRef>());
    EXPECT_EQ(world.Get<ExplosionPrefabRef>(primary).Enemy, enemy);
    EXPECT_EQ(world.Get<ExplosionPrefabRef>(primary).Civilian, civilian);
}

TEST_F(ReferenceConversion, AnEmptyCivilianIsSkippedAndStaysNull) {
    const Entity enemy = TemplateFor("VoxelEnemy");
    ExplosionPrefabRefAuthoring authoring;
    authoring.Enemy = {"VoxelEnemy"};
    EXPECT_EQ(authoring.ReferencedTemplates(), (std::vector<TemplateRef>{{"VoxelEnemy"}}));

    const Entity primary = world.Create();
    // No template has an empty name, so looking up the empty civilian would throw. Getting past
    // this call shows that the conversion skips it.
    authoring.Convert(world, primary, Lookup());
    EXPECT_EQ(world.Get<ExplosionPrefabRef>(primary).Enemy, enemy);
    EXPECT_TRUE(world.Get<ExplosionPrefabRef>(primary).Civilian.IsNull());
}

TEST_F(ReferenceConversion, TheSingleModelFormHasNoCivilian) {
    const Entity model = TemplateFor("Voxman");
    // The single model ends up in the Enemy field of the same component the pair form fills, so
    // spawning reads both forms alike.
    ExplosionPrefabRefAuthoringBug authoring;
    authoring.voxmanCubbedPrefab = {"Voxman"};
    EXPECT_EQ(authoring.ReferencedTemplates(), (std::vector<TemplateRef>{{"Voxman"}}));

    const Entity primary = world.Create();
    authoring.Convert(world, primary, Lookup());
    EXPECT_EQ(world.Get<ExplosionPrefabRef>(primary).Enemy, model);
    EXPECT_TRUE(world.Get<ExplosionPrefabRef>(primary).Civilian.IsNull());
}

TEST(ReferenceAuthoring, ReadsItsTemplatesUnderTheAuthoredNames) {
    engine::ContentErrors errors;
    engine::FieldReadContext context;
    context.file = "level.scene.json";
    context.errors = &errors;
    ExplosionPrefabRefAuthoring pair;
    // Both reads report into the same error list, so the one check below covers them together. The
    // null civilian must give an empty reference and no error.
    engine::ReadFields(
        engine::Json::parse(R"({"Enemy": "VoxelEnemy", "Civilian": null})"), "/fields", context,
        [&](engine::FieldVisitor& v) { pair.Fields(v); }, "ExplosionPrefabRefAuthoring");
    ExplosionPrefabRefAuthoringBug single;
    // The key in the content starts with an underscore, while the member does not. Renaming the
    // member must leave the key alone, or existing content would no longer match.
    engine::ReadFields(
        engine::Json::parse(R"({"_voxmanCubbedPrefab": "Voxman"})"), "/fields", context,
        [&](engine::FieldVisitor& v) { single.Fields(v); }, "ExplosionPrefabRefAuthoringBug");
    EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
    EXPECT_EQ(pair.Enemy.name, "VoxelEnemy");
    EXPECT_TRUE(pair.Civilian.IsEmpty());
    EXPECT_EQ(single.voxmanCubbedPrefab.name, "Voxman");
}

} // namespace
} // namespace game::voxel_test
