#pragma once
// A small level built in code for the character and weapon tests: a level controller with one
// pattern of one wave, the player's character with a hand, a disabled game core holding the
// emoji pools and the progress record, and enemies and hostages placed where a test wants them.
// Templates (weapons, effects, emoji) come from tests/data/game/characters.

#include "engine/anim/animation_types.h"
#include "engine/assets/content.h"
#include "engine/audio/audio_types.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "engine/render_data/render_data_types.h"
#include "engine/scene/scene_object.h"
#include "game/characters/characters_types.h"
#include "game/characters/enemy.h"
#include "game/characters/hostage.h"
#include "game/characters/player.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/level/level_controller.h"
#include "game/records/records_types.h"
#include "game/weapons/weapons_types.h"
#include "sdk/services/platform_services.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace game::testing {

using tapstrike::testing_support::QuietEngineConfig;

inline constexpr float ArenaDt = 1.0f / 60.0f;

struct Arena {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    sdk::PlatformServices& services = engine.Module<sdk::PlatformServices>();
    std::optional<engine::Engine::HookBatch> batch; // open until Start: the level is built first

    engine::SceneObject* levelObject = nullptr;
    engine::SceneObject* playerObject = nullptr;
    engine::SceneObject* hand = nullptr;
    GameCore* core = nullptr;
    Player* player = nullptr;
    LevelController* level = nullptr;
    PlayerData* progress = nullptr;
    std::vector<engine::Ref<Human>> wave;

    Arena() {
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        const engine::ContentErrors errors =
            content.Open(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "game" / "characters");
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        batch.emplace(engine);

        // The game core only holds the pools and the progress; it does not run.
        engine::SceneObject& coreObject = engine.CreateObject("Core");
        core = &coreObject.AddBehaviour<GameCore>();
        core->SetEnabled(false);
        progress = &content.Assets().Add<PlayerData>("TestProgress");
        progress->currentWeapon = content.Assets().Reference<WeaponData>("TestKnifeData");
        core->playerData = content.Assets().Reference<PlayerData>("TestProgress");
        for (auto* pool : {&core->abuseEmojies, &core->freeEmojies, &core->deathEmojies,
                           &core->bullyEmojies, &core->killedEnemyEmojies, &core->hitEmojies}) {
            *pool = {engine::TemplateRef{"TestEmojiA"}, engine::TemplateRef{"TestEmojiB"}};
        }

        playerObject = &engine.CreateObject("Player");
        playerObject->SetPosition({0.0f, 0.0f, 0.0f});
        player = &playerObject->AddBehaviour<Player>();
        player->humanType = HumanType::Player;
        hand = &engine.CreateObject("Hand", playerObject);
        hand->SetLocalPosition({0.5f, 1.5f, 0.5f});
        player->weaponPosition = hand;
    }

    /// An enemy at `position`: a solid main body with a kinematic rigid body, a head with a
    /// DeathBlow trigger, a gun held in a kinematic body.
    Enemy& AddEnemy(const engine::Vec3& position, const std::string& name = "Enemy") {
        engine::SceneObject& object = engine.CreateObject(name);
        object.SetPosition(position);
        auto& enemy = object.AddBehaviour<Enemy>();
        enemy.humanType = HumanType::Enemy;
        object.AddBehaviour<engine::RigidBody>().isKinematic = true;
        auto& body = object.AddBehaviour<engine::CapsuleCollider>();
        body.center = {0.0f, 1.0f, 0.0f};
        body.isTrigger = true;
        enemy.mainCollider = body;
        engine::SceneObject& head = engine.CreateObject("Head", &object);
        head.SetLocalPosition({0.0f, 1.8f, 0.0f});
        head.AddBehaviour<DeathBlow>();
        auto& headCollider = head.AddBehaviour<engine::SphereCollider>();
        headCollider.radius = 0.25f;
        headCollider.isTrigger = true;
        engine::SceneObject& gun = engine.CreateObject("Gun", &object);
        gun.SetLocalPosition({0.4f, 1.0f, 0.3f});
        auto& gunBody = gun.AddBehaviour<engine::RigidBody>();
        gunBody.isKinematic = true;
        gun.AddBehaviour<engine::BoxCollider>().size = {0.1f, 0.1f, 0.4f};
        enemy.myGun = gunBody;
        wave.emplace_back(enemy);
        return enemy;
    }

    /// A hostage at `position`: a kinematic body with a trigger collider and an emoji anchor.
    Hostage& AddHostage(const engine::Vec3& position) {
        engine::SceneObject& object = engine.CreateObject("Hostage");
        object.SetPosition(position);
        auto& hostage = object.AddBehaviour<Hostage>();
        auto& body = object.AddBehaviour<engine::RigidBody>();
        body.isKinematic = true;
        auto& collider = object.AddBehaviour<engine::CapsuleCollider>();
        collider.center = {0.0f, 1.0f, 0.0f};
        collider.isTrigger = true;
        engine::SceneObject& anchor = engine.CreateObject("EmojiAnchor", &object);
        anchor.SetLocalPosition({0.0f, 2.5f, 0.0f});
        hostage.emojiSpawnPos = anchor;
        wave.emplace_back(hostage);
        return hostage;
    }

    /// Lays the level out (its set-up runs as the batch closes) and runs the first frame.
    void Start() {
        levelObject = &engine.CreateObject("Level");
        engine::SceneObject& land = engine.CreateObject("Land", levelObject);
        engine::SceneObject& start = engine.CreateObject("Start", levelObject);
        start.SetPosition(playerObject->Position());
        start.SetRotation(playerObject->Rotation());
        engine::SceneObject& stop = engine.CreateObject("Stop", levelObject);
        stop.SetPosition(playerObject->Position());
        level = &levelObject->AddBehaviour<LevelController>();
        level->player = *player;
        Level pattern;
        pattern.levelLand = land;
        pattern.startPosition = start;
        pattern.evacuationPoint = stop;
        LevelInfo info;
        info.humans = wave;
        info.reachPlayerPosition = stop;
        pattern.levelIterations.push_back(info);
        level->levels.push_back(pattern);
        batch.reset();
        engine.Frame(ArenaDt);
    }

    void Frames(int count, float dt = ArenaDt) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }
    /// Runs frames until `done` holds or `seconds` of frames have passed; true when it held.
    template <typename Done> bool RunUntil(Done done, double seconds, float dt = ArenaDt) {
        for (double t = 0.0; t < seconds; t += dt) {
            if (done()) return true;
            engine.Frame(dt);
        }
        return done();
    }
    [[nodiscard]] int CountNamed(const std::string& name) const {
        int count = 0;
        for (const auto& scene : engine.Scenes()) {
            for (const auto& root : scene->Roots())
                count += CountIn(*root, name);
        }
        return count;
    }
    static int CountIn(const engine::SceneObject& object, const std::string& name) {
        int count = object.Name() == name && !object.IsBeingDestroyed() ? 1 : 0;
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            count += CountIn(object.Child(i), name);
        return count;
    }
};

} // namespace game::testing
