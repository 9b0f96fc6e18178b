// The aim hint's target and the gameplay camera lookup.
#include "engine/render_data/camera.h"
#include "engine/scene/scene.h"
#include "game/flow/game_core.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

constexpr int TapsScene = 2; // one enemy with a head (DeathBlow) at (0, 1, 10)

// Calls the lookup directly on a core whose flow is switched off, with one world of one level that
// names the pattern under test.
TEST(GameCoreAim, TheHintTargetsTheVitalSpotOfTheFirstEnemyOfTheNamedPattern) {
    struct Case {
        int levelPatternID;
        engine::Vec3 target;
    };
    // Pattern 0 gives the head's position. The numbers 3 and -1 name no pattern on either side of
    // the range, and must give the zero vector instead of failing.
    const Case cases[] = {{0, {0, 1, 10}}, {3, {0, 0, 0}}, {-1, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelPatternID);
        GameTestEngine game(FixtureFolder("level"));
        engine::StoredAsset<PlayerData> progress{"Progress"};
        engine::SceneObject& managers = game.engine.CreateObject("Managers");
        // The object is inactive while the core is added, so the core can be disabled before it
        // has a chance to start. Activating the object first would let the flow begin loading
        // levels.
        managers.SetActive(false);
        auto& core = managers.AddBehaviour<GameCore>();
        core.SetEnabled(false); // its flow stays off: nothing loads
        managers.SetActive(true);
        core.playerData = engine::AssetRef<PlayerData>(progress);
        core.worlds = {WorldData{{LevelData{TapsScene, c.levelPatternID, 550}}}};
        game.LoadScene(TapsScene);
        EXPECT_NEAR(glm::distance(core.SetAimTarget(), c.target), 0.0f, 1e-4f);
    }
}

// Walks the lookup through its states in order: no gameplay camera, one without any camera, one
// with a camera on a child, and one with a camera set by hand.
TEST(GameplayCamera, TheAuthoredCameraElseTheFirstOneAmongItsChildren) {
    engine::Engine engine(QuietEngineConfig());
    EXPECT_EQ(GameplayCamera::main(), nullptr);
    engine::SceneObject& player = engine.CreateObject("Player");
    auto& gameplay = player.AddBehaviour<GameplayCamera>();
    EXPECT_EQ(GameplayCamera::main(), nullptr) << "no camera anywhere";
    auto& carried = engine.CreateObject("Camera", &player).AddBehaviour<engine::Camera>();
    EXPECT_EQ(GameplayCamera::main(), &carried);
    auto& other = engine.CreateObject("Other camera").AddBehaviour<engine::Camera>();
    // This camera is not below the player, so only the explicit setting can lead to it. It must
    // win although the child camera is still there.
    gameplay.SetCamera(&other);
    EXPECT_EQ(GameplayCamera::main(), &other);
}

} // namespace
} // namespace game::testing
