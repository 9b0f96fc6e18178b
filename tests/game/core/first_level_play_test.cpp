// The shipped game, played from its base scene by scripted taps: every pattern of the first
// level scene is won (hostages evacuated), the counters advance as the flow says, the last win
// hands out the next weapon, and a tap on a hostage loses the level once its rescue window has
// run out.
#include "engine/assets/content.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "game/characters/character_behaviours.h"
#include "game/characters/death_blow.h"
#include "game/characters/human.h"
#include "game/characters/player.h"
#include "game/content_types.h"
#include "game/core/game_core.h"
#include "game/core/gameplay_camera.h"
#include "game/level/level_controller.h"
#include "game/ui/ui_controller.h"
#include "game/ui/finish_menu.h"
#include "game/ui/failed_menu.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/main_menu.h"
#include "game/weapons/weapon_behaviours.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/core/game_test_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace game::testing {
namespace {

struct ShippedGame {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();

    ShippedGame() {
        MakeModules(engine);
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        // Until the one list names them all.
        if (!types.behaviours.Find("Player")) RegisterCharacterBehaviours(types.behaviours);
        if (!types.behaviours.Find("WeaponLogic")) RegisterWeaponBehaviours(types.behaviours);
        if (!types.behaviours.Find("Camera")) types.behaviours.Register<engine::Camera>("Camera");
        const char* folder = std::getenv("TAPSTRIKE_CONTENT_DIR");  // as the app: a folder to try instead
        const engine::ContentErrors errors = content.Open(folder && *folder ? folder : TAPSTRIKE_CONTENT_DIR);
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        const auto base = content.LoadSceneAsync(0);
        for (int i = 0; i < 5 && !base->IsDone(); ++i) engine.Frame(FrameSeconds);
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
        return RunUntil([] {
            return GameCore::instance && !GameCore::instance->MovingToNextLevel() && LevelController::instance &&
                   UIController::instance && Shown(UIController::instance->mainMenu.Get());
        }, 20.0);
    }
    [[nodiscard]] PlayerData& Progress() const { return *GameCore::instance->playerData; }
    [[nodiscard]] engine::ScriptedPointerSource& Pointer() { return engine.Module<engine::PointerInput>().Scripted(); }

    /// The screen point through which the ray's first hit is `target`'s, if it is on screen.
    std::optional<engine::Vec2> AimAt(const Human& target, const engine::Vec3& point) {
        const engine::Camera* camera = GameplayCamera::main();
        if (!camera) return std::nullopt;
        const engine::Vec3 screen = camera->WorldToScreenPoint(point);
        const engine::Vec2 size = camera->ScreenSize();
        if (screen.z <= 0.0f || screen.x < 0 || screen.y < 0 || screen.x > size.x || screen.y > size.y) return std::nullopt;
        const engine::Vec2 pixels{screen.x, screen.y};
        const auto hit = engine.Module<engine::PhysicsWorld>().RayCast(camera->ScreenPointToRay(pixels));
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
        const auto hit = engine.Module<engine::PhysicsWorld>().RayCast(camera->ScreenPointToRay(pixels));
        if (!hit || !hit->object || !(hit->object == &object || hit->object->IsChildOf(object))) return std::nullopt;
        return pixels;
    }
    /// Taps `object` once the hand holds a weapon; true when it tapped.
    bool TapObject(const engine::SceneObject& object) {
        LevelController* level = LevelController::instance;
        if (!level || !level->startGame || !level->player->weaponInHands || !Pointer().IsIdle()) return false;
        const auto pixels = AimAtObject(object);
        if (pixels) Pointer().Tap(*pixels);
        return pixels.has_value();
    }
    [[nodiscard]] static LevelInfo& Wave(int i) {
        return LevelController::instance->CurrentPattern().levelIterations[static_cast<std::size_t>(i)];
    }
    /// Taps the vital spot (else the body) of a living enemy of the current wave whose ray is not
    /// blocked, when the hand holds a weapon and no tap is pending; true when it tapped.
    bool TapAnEnemy() {
        LevelController* level = LevelController::instance;
        if (!level || !level->startGame || !level->player || !level->player->weaponInHands) return false;
        if (!Pointer().IsIdle()) return false;
        for (const engine::Ref<Human>& ref : level->EnemiesOnIteration()) {
            const Human* enemy = ref.Get();
            if (!enemy || !enemy->alive) continue;
            const DeathBlow* head = enemy->Object().FindBehaviourInChildren<DeathBlow>();
            const engine::Vec3 spot = head ? head->Object().Position() : enemy->Object().Position() + engine::Vec3(0, 1, 0);
            if (const auto pixels = AimAt(*enemy, spot)) {
                Pointer().Tap(*pixels);
                return true;
            }
        }
        return false;
    }
    /// Plays the running level with the bot until `done`.
    bool Play(const std::function<bool()>& done, double maxSeconds) {
        return RunUntil([&] {
            TapAnEnemy();
            return done();
        }, maxSeconds);
    }
};

TEST(FirstLevelScene, EveryPatternIsWonTheCountersAdvanceAndALostLevelIsReplayed) {
    ShippedGame game;
    if (game.content.BuildCount() < 2) GTEST_SKIP() << "the first level scene is not in the build list yet";
    ASSERT_TRUE(game.WaitForMainMenu());
    ASSERT_FALSE(GameCore::instance->worlds.empty());
    const WorldData world = GameCore::instance->worlds.front();
    ASSERT_EQ(world.levels.size(), 3u);

    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        ASSERT_EQ(LevelController::instance->currentLevel, pattern);
        const int money = game.Progress().currentMoney;
        EXPECT_TRUE(game.RunUntil([] { return UIController::instance->mainMenu->fingerAimHelper->ActiveSelf(); }, 1.0))
            << "the aim hint shows over the main menu";
        UIController::instance->mainMenu->StartGame();
        ASSERT_TRUE(LevelController::instance->startGame);
        EXPECT_FALSE(UIController::instance->mainMenu->fingerAimHelper->ActiveSelf()) << "and goes with it";
        engine::Scene& scene = game.engine.ActiveScene();
        if (pattern == 0) {
            // The second wave hides behind a loose crate: a knife knocks it away.
            ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(1).playerReach; }, 60.0));
            engine::SceneObject* crate = scene.FindObject("Yard/Crate");
            ASSERT_NE(crate, nullptr);
            const engine::Vec3 before = crate->Position();
            ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*crate); }, 3.0));
            EXPECT_TRUE(game.RunUntil([&] { return glm::distance(crate->Position(), before) > 0.5f; }, 3.0))
                << "the crate is knocked away";
        } else if (pattern == 1) {
            // The TNT charge by the second group takes the enemies it lists (held fire until then:
            // a knife flying at them could clip the charge on its way).
            ASSERT_TRUE(game.Play([] { return ShippedGame::Wave(0).allEnemiesKilled; }, 60.0));
            ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(1).playerReach; }, 60.0));
            engine::SceneObject* charge = scene.FindObject("Depot/TNT");
            ASSERT_NE(charge, nullptr);
            const engine::Ref<engine::SceneObject> chargeRef = *charge;
            ASSERT_TRUE(game.RunUntil([&] { return game.TapObject(*charge); }, 3.0));
            ASSERT_TRUE(game.RunUntil([&] { return chargeRef.IsGone(); }, 3.0));
            EXPECT_TRUE(ShippedGame::Wave(1).allEnemiesKilled) << "both listed enemies died in the blast";
        } else {
            // The first group: one enemy walks into the pit on its way to the player.
            ASSERT_TRUE(game.RunUntil([] { return ShippedGame::Wave(0).playerReach; }, 20.0));
            const engine::Ref<Human> walker = ShippedGame::Wave(0).humans[0];
            EXPECT_TRUE(game.RunUntil([&] { return walker.IsGone(); }, 2.5)) << "the pit takes it";
        }
        ASSERT_TRUE(game.Play([] { return ShippedGame::Shown(UIController::instance->finishMenu.Get()); }, 120.0))
            << "won within two minutes";
        EXPECT_GT(UIController::instance->inGameMenu->currentProgress, 1.0f)
            << "the bar is fed (waves + 1) / waves once every wave is done";
        EXPECT_EQ(game.Progress().levelProgress, pattern + 1);
        EXPECT_EQ(game.Progress().currentMoney, money + world.levels[static_cast<std::size_t>(pattern)].moneyDrop);
        EXPECT_EQ(game.Progress().currentLevelInWorld, (pattern + 1) % 3);
        EXPECT_EQ(GameCore::instance->NewDropRequired(), pattern == 2) << "the one world is done";
        UIController::instance->finishMenu->Next();
        ASSERT_TRUE(game.WaitForMainMenu());
    }
    EXPECT_EQ(game.Progress().currentWorldFromPool, 0);
    ASSERT_GE(GameCore::instance->allGuns.size(), 2u);
    EXPECT_EQ(game.Progress().currentWeapon.Get(), GameCore::instance->allGuns[1].Get()) << "the next weapon";
    EXPECT_TRUE(GameCore::instance->allGuns[1]->isAvalable);

    // A tap on a hostage: the rescue window runs out and the level is lost, then replayed.
    UIController::instance->mainMenu->StartGame();
    const int money = game.Progress().currentMoney;
    bool tapped = false;
    ASSERT_TRUE(game.RunUntil([&] {
        LevelController* level = LevelController::instance;
        if (!tapped && level->startGame && level->player->weaponInHands && game.Pointer().IsIdle()) {
            for (Human* human : level->HumansOnLevel()) {
                if (human->humanType != HumanType::Hostage || !human->alive) continue;
                if (const auto pixels = game.AimAt(*human, human->Object().Position() + engine::Vec3(0, 1, 0))) {
                    game.Pointer().Tap(*pixels);
                    tapped = true;
                    break;
                }
            }
            if (!tapped) game.TapAnEnemy();
        }
        return ShippedGame::Shown(UIController::instance->failedMenu.Get());
    }, 120.0));
    EXPECT_EQ(game.Progress().levelProgress, 3);
    EXPECT_EQ(game.Progress().currentMoney, money);
    UIController::instance->failedMenu->ReturnToMenu();
    ASSERT_TRUE(game.WaitForMainMenu());
    EXPECT_EQ(LevelController::instance->currentLevel, 0) << "the same level again";
}

}  // namespace
}  // namespace game::testing
