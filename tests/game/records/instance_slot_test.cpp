// The one-instance slots: taken as their object is created, released as it goes, taken over by a
// newer object of the same engine, and refused to an object of a second live engine.
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "game/level/gameplay_camera.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace game {
namespace {

using tapstrike::testing_support::QuietEngineConfig;

GameplayCamera& AddCamera(engine::Engine& engine, const char* name) {
    return engine.CreateObject(name).AddBehaviour<GameplayCamera>();
}

TEST(InstanceSlot, IsTakenOnCreationTakenOverByANewerObjectAndFreedByItsHolderOnly) {
    engine::Engine engine{QuietEngineConfig()};
    EXPECT_EQ(GameplayCamera::Current.Get(), nullptr);
    GameplayCamera& first = AddCamera(engine, "First");
    EXPECT_EQ(GameplayCamera::Current.Get(), &first);

    // A level scene loaded while the last one goes: the newer object holds the slot, and the
    // older one going does not empty it.
    GameplayCamera& second = AddCamera(engine, "Second");
    EXPECT_EQ(GameplayCamera::Current.Get(), &second);
    first.Object().Destroy();
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(GameplayCamera::Current.Get(), &second);

    second.Object().Destroy();
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(GameplayCamera::Current.Get(), nullptr);
}

TEST(InstanceSlot, IsFreedWhenItsEngineGoes) {
    {
        engine::Engine engine{QuietEngineConfig()};
        AddCamera(engine, "Camera");
        ASSERT_NE(GameplayCamera::Current.Get(), nullptr);
    }
    EXPECT_EQ(GameplayCamera::Current.Get(), nullptr);
    engine::Engine next{QuietEngineConfig()};
    GameplayCamera& camera = AddCamera(next, "Camera");
    EXPECT_EQ(GameplayCamera::Current.Get(), &camera);
}

TEST(InstanceSlotDeathTest, ASecondLiveEngineCannotTakeATakenSlot) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            engine::Engine first{QuietEngineConfig()};
            AddCamera(first, "Camera");
            engine::Engine second{QuietEngineConfig()};
            AddCamera(second, "Camera");
        },
        "GameplayCamera::Current is held by an object of another live engine");
}

} // namespace
} // namespace game
