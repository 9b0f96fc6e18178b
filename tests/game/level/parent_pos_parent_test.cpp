// The pose-copying authoring tool.
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "game/level/parent_pos_parent.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(ParentPosParent, NamesakesTakeWorldPoseAndLocalScaleOthersAreLeftAlone) {
    engine::EngineConfig config;
    config.log.console = false;
    // Captured log entries are what the HasInfo check below reads, as the tool reports its count
    // only there.
    config.log.capture = true;
    engine::Engine engine(config);

    engine::SceneObject& from = engine.CreateObject("Layout");
    engine::SceneObject& a = engine.CreateObject("Crate", &from);
    // Barrel hangs under Crate here but directly under the root in the copy, so the match has to
    // go by name at any depth, not by path.
    engine::SceneObject& deep = engine.CreateObject("Barrel", &a);
    engine.CreateObject("Lonely", &from);
    a.SetPosition({1, 2, 3});
    a.SetEulerAngles({0, 90, 0});
    a.SetLocalScale({2, 2, 2});
    // Set after Crate's pose and scale, since moving the parent later would carry Barrel away from
    // (5, 0, 5).
    deep.SetPosition({5, 0, 5});

    engine::SceneObject& to = engine.CreateObject("Copy");
    to.SetPosition({100, 0, 0}); // world placement is what is copied, not local
    engine::SceneObject& a2 = engine.CreateObject("Crate", &to);
    engine::SceneObject& deep2 = engine.CreateObject("Barrel", &to);
    engine::SceneObject& other = engine.CreateObject("Other", &to);
    other.SetLocalPosition({7, 7, 7});

    auto& tool = engine.CreateObject("Tool").AddBehaviour<ParentPosParent>();
    tool.parentFrom = from;
    tool.parentTo = to;
    tool.SetPositions();

    // Lonely has no namesake under Copy yet is counted, so the number is of source objects
    // visited, not of poses copied.
    EXPECT_TRUE(engine.GetLog().HasInfo("4")) << "root, Crate, Barrel and Lonely";
    EXPECT_NEAR(glm::distance(a2.Position(), engine::Vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_LT(engine::AngleBetween(a2.Rotation(), a.Rotation()), 0.01f);
    EXPECT_EQ(a2.LocalScale(), engine::Vec3(2.0f));
    // The wider tolerance leaves room for rounding through Crate's rotation and doubled scale.
    EXPECT_NEAR(glm::distance(deep2.Position(), engine::Vec3(5, 0, 5)), 0.0f, 1e-4f);
    EXPECT_EQ(other.LocalPosition(), engine::Vec3(7.0f));
}

} // namespace
} // namespace game
