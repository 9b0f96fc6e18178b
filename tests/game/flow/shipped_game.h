#pragma once
// The shipped game in a headless engine: the real content folder opened with every content type,
// the base scene loaded, and the helpers a scripted player needs (waiting for screens, aiming a
// tap through the gameplay camera at a character or an object, tapping the current wave's
// enemies).

#include "engine/assets/content.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "game/characters/characters_types.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/ui/ui_controller.h"
#include "game/weapons/death_blow.h"
#include "game/weapons/weapon_logic.h"
#include "game/weapons/weapons_types.h"
#include "tests/game/flow/game_test_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace game::testing {

struct ShippedGame {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();

    /// `beforeStart` runs once the content is open, before the base scene loads (to put a saved
    /// game in the store, say).
    explicit ShippedGame(const std::function<void(engine::Engine&)>& beforeStart = {}) {
        MakeModules(engine);
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        const char* folder =
            std::getenv("TAPSTRIKE_CONTENT_DIR"); // as the app: a folder to try instead
        const engine::ContentErrors errors =
            content.Open(folder && *folder ? folder : TAPSTRIKE_CONTENT_DIR);
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        if (beforeStart) beforeStart(engine);
        const auto base = content.LoadSceneAsync(0);
        for (int i = 0; i < 5 && !base->IsDone(); ++i)
            engine.Frame(FrameSeconds);
        EXPECT_TRUE(base->GetScene()) << engine::FormatErrors(base->Errors());
        if (base->GetScene()) engine.SetActiveScene(*base->GetScene());
    }

    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (double t = 0.0; t < maxSeconds; t += FrameSeconds) {
            if (done()) return true;
            engine.Frame(FrameSeconds);
        }
        return done();
    }
    [[nodiscard]] static bool Shown(const engine::Behaviour* screen) {
        return screen && screen->Object().ActiveInHierarchy();
    }
    /// The level scene has loaded and the main menu waits for the start control.
    bool WaitForMainMenu() {
        return RunUntil(
            [] {
                return GameCore::instance && !GameCore::instance->MovingToNextLevel() &&
                       LevelController::instance && UIController::instance &&
                       Shown(UIController::instance->mainMenu.Get());
            },
            20.0);
    }
    [[nodiscard]] PlayerData& Progress() const { return *GameCore::instance->playerData; }
    [[nodiscard]] engine::ScriptedPointerSource& Pointer() {
        return engine.Module<engine::PointerInput>().Scripted();
    }

    /// The screen point through which the ray's first hit is `target`'s, if it is on screen.
    std::optional<engine::Vec2> AimAt(const Human& target, const engine::Vec3& point) {
        const engine::Camera* camera = GameplayCamera::main();
        if (!camera) return std::nullopt;
        const engine::Vec3 screen = camera->WorldToScreenPoint(point);
        const engine::Vec2 size = camera->ScreenSize();
        if (screen.z <= 0.0f || screen.x < 0 || screen.y < 0 || screen.x > size.x ||
            screen.y > size.y)
            return std::nullopt;
        const engine::Vec2 pixels{screen.x, screen.y};
        const auto hit =
            engine.Module<engine::PhysicsWorld>().RayCast(camera->ScreenPointToRay(pixels));
        if (!hit || !hit->object || FindHuman(*hit->object) != &target) return std::nullopt;
        return pixels;
    }
    /// The screen point through which the ray's first hit is `object` (or one of its children).
    std::optional<engine::Vec2> AimAtObject(const engine::SceneObject& object) {
        const engine::Camera* camera = GameplayCamera::main();
        if (!camera) return std::nullopt;
        const engine::Vec3 screen = camera->WorldToScreenPoint(object.Position());
        if (screen.z <= 0.0f) return std::nullopt;
        const engine::Vec2 pixels{screen.x, screen.y};
        const auto hit =
            engine.Module<engine::PhysicsWorld>().RayCast(camera->ScreenPointToRay(pixels));
        if (!hit || !hit->object || !(hit->object == &object || hit->object->IsChildOf(object)))
            return std::nullopt;
        return pixels;
    }
    /// Taps `object` once the hand holds a weapon; true when it tapped.
    bool TapObject(const engine::SceneObject& object) {
        LevelController* level = LevelController::instance;
        if (!level || !level->startGame || !level->player->weaponInHands || !Pointer().IsIdle())
            return false;
        const auto pixels = AimAtObject(object);
        if (pixels) Pointer().Tap(*pixels);
        return pixels.has_value();
    }
    [[nodiscard]] static LevelInfo& Wave(int i) {
        return LevelController::instance->CurrentPattern()
            .levelIterations[static_cast<std::size_t>(i)];
    }
    /// Taps the vital spot (else the body) of a living enemy of the current wave whose ray is not
    /// blocked, when the hand holds a weapon and no tap is pending; true when it tapped.
    bool TapAnEnemy() {
        LevelController* level = LevelController::instance;
        if (!level || !level->startGame || !level->player || !level->player->weaponInHands)
            return false;
        if (!Pointer().IsIdle()) return false;
        for (const engine::Ref<Human>& ref : level->EnemiesOnIteration()) {
            const Human* enemy = ref.Get();
            if (!enemy || !enemy->alive) continue;
            const DeathBlow* head = enemy->Object().FindBehaviourInChildren<DeathBlow>();
            const engine::Vec3 spot = head ? head->Object().Position()
                                           : enemy->Object().Position() + engine::Vec3(0, 1, 0);
            if (const auto pixels = AimAt(*enemy, spot)) {
                Pointer().Tap(*pixels);
                return true;
            }
        }
        return false;
    }
    /// Taps the chest of a living hostage in clear view, else an enemy (the way to the next
    /// wave), when the hand holds a weapon and no tap is pending; true when a hostage was tapped.
    bool TapAHostageElseAnEnemy() {
        LevelController* level = LevelController::instance;
        if (!level || !level->startGame || !level->player->weaponInHands || !Pointer().IsIdle())
            return false;
        for (Human* human : level->HumansOnLevel()) {
            if (human->humanType != HumanType::Hostage || !human->alive) continue;
            if (const auto pixels =
                    AimAt(*human, human->Object().Position() + engine::Vec3(0, 1, 0))) {
                Pointer().Tap(*pixels);
                return true;
            }
        }
        TapAnEnemy();
        return false;
    }
    /// Plays the running level with the bot until `done`.
    bool Play(const std::function<bool()>& done, double maxSeconds) {
        return RunUntil(
            [&] {
                TapAnEnemy();
                return done();
            },
            maxSeconds);
    }
};

} // namespace game::testing
