// Cube models as data: where the cells go, what the asset check rejects, and the expansion into
// child cubes that the conversion turns into coloured bodies.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/voxel/voxel_model.h"
#include "tests/game/voxel/voxel_test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::voxel_test {
namespace {

// Checks cube models at three stages: the cells computed from the layers, the errors reported for
// bad data, and the child objects made for conversion. All the tests start from the same five-cell
// model, which is built anew on each call, so a test can change its copy freely. The check appends
// to an error list, and the expansion works on an inactive object, so neither needs a running
// scene.
const engine::Colour Red{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Colour Blue{0.0f, 0.0f, 1.0f, 1.0f};

// Each string is a row, each character a cell, and a dot leaves the cell empty. The counts are 3 +
// 1 in the bottom layer and 1 in the top one, five cells in all.
VoxelModel TwoLayers() {
    VoxelModel model;
    model.cubeSize = 0.1f;
    model.palette = {{"r", Red}, {"b", Blue}};
    // Bottom layer: a front row of three red cubes and a back row with one in the middle.
    // Top layer: one blue cube at the front right.
    model.layers = {{"rrr", ".r."}, {"..b"}};
    return model;
}

TEST(VoxelModelCells, StandOnTheOriginCentredWithTheFirstRowInFront) {
    const std::vector<VoxelCell> cells = TwoLayers().Cells();
    ASSERT_EQ(cells.size(), 5u);
    // The grid is 3 wide and 2 deep with 0.1 cubes, so x runs from -0.1 to 0.1 and z is 0.05 in
    // front and -0.05 behind. Centres sit half a cube above their layer's base: 0.05, then 0.15.
    // The top layer has a single row yet keeps z 0.05, so centring follows the whole model's depth
    // and not each layer's own.
    const std::vector<engine::Vec3> expected{{-0.1f, 0.05f, 0.05f},
                                             {0.0f, 0.05f, 0.05f},
                                             {0.1f, 0.05f, 0.05f},
                                             {0.0f, 0.05f, -0.05f},
                                             {0.1f, 0.15f, 0.05f}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(Near(cells[i].center, expected[i])) << "cell " << i;
    }
    // Cells come out by layer, then row, then column, so index 0 is the first red cube and index 4
    // the blue one.
    EXPECT_EQ(cells[0].colour, Red);
    EXPECT_EQ(cells[4].colour, Blue);
    EXPECT_FLOAT_EQ(TwoLayers().Height(), 0.2f);
}

TEST(VoxelModelCheck, NamesEachProblemWithItsMember) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(VoxelModel&);
        const char* pointer;
        const char* says;
    };
    // Each entry spoils one thing and gives the place and part of the message expected for it. The
    // indices in the paths count from zero, and the size cases go one past the limit, 65 against
    // 64.
    const Case cases[] = {
        {"zero size", [](VoxelModel& m) { m.cubeSize = 0.0f; }, "/fields/cubeSize",
         "positive cube size"},
        {"negative mass", [](VoxelModel& m) { m.cubeMass = -1.0f; }, "/fields/cubeMass",
         "positive mass"},
        {"long key", [](VoxelModel& m) { m.palette[1].key = "bb"; }, "/fields/palette/1/key",
         "one character"},
        {"empty-cell key", [](VoxelModel& m) { m.palette[0].key = "."; }, "/fields/palette/0/key",
         "one character"},
        {"twice", [](VoxelModel& m) { m.palette[1].key = "r"; }, "/fields/palette/1/key",
         "used twice"},
        {"unknown cell", [](VoxelModel& m) { m.layers[1][0] = "..x"; }, "/fields/layers/1/0",
         "unknown colour key 'x'"},
        {"too many layers", [](VoxelModel& m) { m.layers.resize(65, {"r"}); }, "/fields/layers",
         "at most 64 layers, found 65"},
        {"too many rows", [](VoxelModel& m) { m.layers[0].resize(65, "."); }, "/fields/layers/0",
         "at most 64 rows, found 65"},
        {"too long a row", [](VoxelModel& m) { m.layers[1][0] = std::string(65, '.'); },
         "/fields/layers/1/0", "at most 64 cells, found 65"},
        {"too many cubes",
         [](VoxelModel& m) {
             // 2 layers of 33 rows of 64 cells make 4224 cubes. Each dimension stays within 64, so
             // only the limit on the total can be hit.
             m.layers.assign(2, std::vector<std::string>(33, std::string(64, 'r')));
         },
         "/fields/layers", "at most 4096 cubes, found 4224"},
    };
    VoxelModel sound = TwoLayers();
    engine::ContentError where{"voxel/Figure.asset.json", "/fields", ""};
    engine::ContentErrors none;
    // The unspoiled model has to pass first; otherwise an error found below might not come from
    // the spoiled member.
    CheckVoxelModel(sound, {}, where, none);
    EXPECT_TRUE(none.empty()) << engine::FormatErrors(none);
    for (const Case& c : cases) {
        VoxelModel model = TwoLayers();
        c.spoil(model);
        engine::ContentErrors errors;
        CheckVoxelModel(model, {}, where, errors);
        ASSERT_FALSE(errors.empty()) << c.name; // a bad key also leaves its cells unknown
        // Only the first error is compared, so palette problems must be reported before the cells
        // they affect. Renaming key b to bb, for example, also makes the b in the top layer
        // unknown.
        EXPECT_EQ(errors[0].file, "voxel/Figure.asset.json");
        EXPECT_EQ(errors[0].pointer, c.pointer) << c.name;
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos)
            << c.name << ": " << errors[0].message;
    }
}

TEST(VoxelModelAuthoringExpansion, MakesOneSolidCubePerCellOnce) {
    engine::EngineConfig config;
    config.log = CapturedLog();
    engine::Engine engine(config);
    engine::StoredAsset<VoxelModel> stored("Figure");
    stored.value = TwoLayers();
    stored.value.cubeMass = 0.25f;
    engine::SceneObject& root = engine.CreateObject("Figure");
    root.SetActive(false); // as in a template being converted: no hook runs
    auto& authoring = root.AddBehaviour<VoxelModelAuthoring>();
    authoring.model = engine::AssetRef<VoxelModel>(stored);

    authoring.Expand();
    // The second call must add nothing: the root keeps 5 children instead of getting 10.
    authoring.Expand();
    ASSERT_EQ(root.ChildCount(), 5u);
    EXPECT_EQ(authoring.CubeCount(), 5u);
    // Children follow the order of the cells, so the last child is the blue cube of the top layer.
    // Its scale is the model's cube size.
    const engine::SceneObject& top = root.Child(4);
    EXPECT_TRUE(Near(top.LocalPosition(), {0.1f, 0.15f, 0.05f}));
    EXPECT_TRUE(Near(top.LocalScale(), engine::Vec3(0.1f)));
    ASSERT_NE(top.FindBehaviour<engine::BoxCollider>(), nullptr);
    ASSERT_NE(top.FindBehaviour<engine::RigidBody>(), nullptr);
    EXPECT_FLOAT_EQ(top.FindBehaviour<engine::RigidBody>()->mass, 0.25f);
    EXPECT_FALSE(top.FindBehaviour<engine::RigidBody>()->isKinematic);
}

} // namespace
} // namespace game::voxel_test
