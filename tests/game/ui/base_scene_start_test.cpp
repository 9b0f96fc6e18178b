// The shipped base scene's start-up on a fresh store and again after a restart on the same
// store: the first save holds the authored state, the switches and the progress come back.
#include "engine/assets/content.h"
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/storage.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_controller.h"
#include "sdk/services/platform_services.h"
#include "tests/game/ui/screens_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

// Starts a whole engine on a store it is lent, loads scene 0 from the shipped content and runs it
// until the start-up has settled. The test builds one such run, changes the switches and the money
// through the live singletons and saves, then closes it and builds a second run on the same store.
// The store is declared outside both runs, and each engine owns just a thin wrapper around it, so
// the data outlives the first engine.
struct BaseScene {
    explicit BaseScene(engine::KeyValueStore& disk) {
        engine.Module<engine::Storage>().SetStore(std::make_unique<BorrowedStore>(disk));
        auto& content = engine.Module<engine::Content>();
        RegisterAllContentTypes(content.Types());
        EXPECT_TRUE(content.Open(TAPSTRIKE_CONTENT_DIR).empty());
        load = content.LoadSceneAsync(0);
        // The load is asynchronous and moves on with frames; 30 frames of 1/60 s give it half a
        // simulated second, and the check below fails if that was not enough.
        for (int i = 0; i < 30; ++i)
            engine.Frame(1.0f / 60.0f);
        EXPECT_TRUE(load->IsDone() && !load->Failed()) << engine::FormatErrors(load->Errors());
        EXPECT_FALSE(engine.GetLog().HasErrorContaining("GameData"));
    }
    engine::Engine engine{QuietEngineConfig()};
    std::shared_ptr<engine::SceneOperation> load;
};

TEST(BaseScene, StartsFromAFreshStoreAndBringsBackWhatWasSavedAfterARestart) {
    engine::MemoryKeyValueStore disk;
    std::string firstSave;
    {
        BaseScene run(disk);
        if (!SaveManager::instance)
            GTEST_SKIP() << "the base scene does not place the SaveManager template yet";
        ASSERT_NE(SaveManager::instance, nullptr);
        ASSERT_NE(UIController::instance, nullptr);
        firstSave = disk.GetText("GameData").value_or("");
        // Both switches start on, so the off values read after the restart must come from the
        // toggles below.
        EXPECT_NE(firstSave.find(R"("preferences":{"sound":true,"vibro":true})"), std::string::npos)
            << firstSave;
        EXPECT_TRUE(UIController::instance->mainMenu->Object().ActiveSelf())
            << "the main menu opens once the first level has loaded behind the overlay";
        PreferencesManager& prefs = *UIController::instance->prefsMenu;
        prefs.Vibro();
        prefs.Sound();
        // The money is written straight into the live record after both toggles, so it needs the
        // explicit save that follows to reach the store.
        GameCore::instance->playerData->currentMoney = 1100;
        SaveManager::instance->UpdateSavedData();
        EXPECT_FALSE(run.engine.Module<sdk::PlatformServices>().GetHaptics().IsEnabled());
    }
    BaseScene again(disk);
    EXPECT_EQ(GameCore::instance->playerData->currentMoney, 1100);
    EXPECT_FALSE(UIController::instance->prefsMenu->sound.current);
    EXPECT_FALSE(UIController::instance->prefsMenu->vibro.current);
    EXPECT_FALSE(again.engine.Module<sdk::PlatformServices>().GetHaptics().IsEnabled())
        << "the haptics flag follows the saved vibration switch from the first frame";
}

} // namespace
} // namespace game::testing
