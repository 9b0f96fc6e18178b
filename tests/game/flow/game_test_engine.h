#pragma once
// A headless engine for the game-flow and level tests: quiet captured logs, the game's content
// types registered, a fixture content folder opened, the base scene loaded and made active.

#include "engine/anim/animation_module.h"
#include "engine/anim/animation_types.h"
#include "engine/assets/content.h"
#include "engine/audio/audio_module.h"
#include "engine/audio/audio_types.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/input/pointer_input.h"
#include "engine/input/scripted_pointer_source.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/render_data_types.h"
#include "engine/storage/storage.h"
#include "engine/ui/ui_module.h"
#include "game/characters/characters_types.h"
#include "game/content_types.h"
#include "game/level/level_types.h"
#include "game/records/records_types.h"
#include "game/weapons/weapons_types.h"
#include "sdk/analytics/recording_analytics_reporter.h"
#include "sdk/services/platform_services.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace game::testing {

using tapstrike::testing_support::QuietEngineConfig;

inline constexpr float FrameSeconds = 1.0f / 60.0f;

/// Makes the engine's modules up front, in frame order. (A module first asked for by a hook that
/// runs inside a frame phase would be added while the engine walks its modules.)
inline void MakeModules(engine::Engine& engine) {
    engine.Module<engine::PointerInput>();
    engine.Module<engine::UiModule>();
    engine.Module<engine::PhysicsWorld>();
    engine.Module<engine::AnimationModule>();
    engine.Module<engine::AudioModule>();
    engine.Module<engine::EntityWorldModule>();
    engine.Module<engine::Storage>();
    engine.Module<sdk::PlatformServices>();
}

/// `tests/data/game/<folder>`.
inline std::filesystem::path FixtureFolder(const std::string& folder) {
    return std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "game" / folder;
}

struct GameTestEngine {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();

    /// Registers the level's types (engine physics, rendering data, animation and audio; the
    /// flow, level, character and weapon behaviours) with `extra`, and opens `folder`.
    explicit GameTestEngine(const std::filesystem::path& folder,
                            const std::function<void(engine::ContentTypes&)>& extra = {}) {
        MakeModules(engine);
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        if (extra) extra(types);
        const engine::ContentErrors errors = content.Open(folder);
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
    }

    /// Loads the scene with build index 0 and makes it active, as the app does at start.
    engine::Scene& LoadBaseScene() { return LoadScene(0); }
    /// Loads the scene with `buildIndex` (on its own) and makes it active.
    engine::Scene& LoadScene(int buildIndex) {
        const auto load = content.LoadSceneAsync(buildIndex);
        for (int i = 0; i < 10 && !load->IsDone(); ++i)
            engine.Frame(FrameSeconds);
        EXPECT_TRUE(load->IsDone() && load->GetScene()) << engine::FormatErrors(load->Errors());
        engine.SetActiveScene(*load->GetScene());
        return *load->GetScene();
    }

    /// Runs frames until `done` holds (true) or `maxSeconds` of frames have passed (false).
    bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10.0) {
        for (double t = 0.0; t < maxSeconds; t += FrameSeconds) {
            if (done()) return true;
            engine.Frame(FrameSeconds);
        }
        return done();
    }
    void Run(double seconds) { engine.RunFor(seconds, FrameSeconds); }

    [[nodiscard]] engine::ScriptedPointerSource& Pointer() {
        return engine.Module<engine::PointerInput>().Scripted();
    }
    [[nodiscard]] sdk::RecordingAnalyticsReporter& Reporter() {
        return dynamic_cast<sdk::RecordingAnalyticsReporter&>(
            engine.Module<sdk::PlatformServices>().Analytics());
    }
    /// Names of the reported events, in order.
    [[nodiscard]] std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const auto& event : Reporter().Events())
            names.push_back(event.name);
        return names;
    }
};

} // namespace game::testing
