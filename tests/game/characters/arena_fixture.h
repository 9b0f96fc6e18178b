#pragma once
// A small arena built in code for the character and weapon tests: the player's character with a
// hand, enemies and hostages placed where a test wants them, and in place of the managers above
// the characters, stand-ins for the links they call up through: a level that records every
// report, the records (emoji pools, the progress), the saved sound switch and a second-chance
// window the test decides. Templates (weapons, effects, emoji) come from
// tests/data/game/characters.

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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game::testing {

using tapstrike::testing_support::QuietEngineConfig;

inline constexpr float ArenaDt = 1.0f / 60.0f;

/// Takes a link's slot for as long as it lives.
template <typename Link> struct LinkStandIn : Link {
    engine::Engine& engine;
    explicit LinkStandIn(engine::Engine& engine) : engine(engine) {
        Link::current.Take(*this, engine);
    }
    LinkStandIn(const LinkStandIn&) = delete;
    LinkStandIn& operator=(const LinkStandIn&) = delete;
    ~LinkStandIn() { Link::current.Release(*this); }
};

/// The level: records what the characters and weapons report, as they report it.
struct RecordingLevel final : LinkStandIn<LevelEvents> {
    struct Report {
        HumanType kind = HumanType::Hostage;
        bool alive = false;
    };
    std::vector<Report> reports; ///< CalculateKills with a character, in order
    int emptyReports = 0;        ///< CalculateKills with nothing
    int weaponHits = 0;
    int weaponsSpawned = 0;
    int losses = 0;
    bool ended = false; ///< what LevelHasEnded answers; the test decides
    Player* player = nullptr;

    using LinkStandIn::LinkStandIn;
    void CalculateKills(Character* killed) override {
        if (!killed) {
            ++emptyReports;
            return;
        }
        const auto* human = dynamic_cast<const Human*>(killed);
        reports.push_back({killed->Kind(), human && human->alive});
    }
    void HumanWeaponHitEmoji(Character&) override { ++weaponHits; }
    void PlayerWeaponJustSpawned() override { ++weaponsSpawned; }
    void Lose() override { ++losses; }
    [[nodiscard]] bool LevelHasEnded() const noexcept override { return ended; }
    [[nodiscard]] Character* PlayerCharacter() const override { return player; }

    /// Reports of an enemy that had died.
    [[nodiscard]] int EnemyDeaths() const {
        int count = 0;
        for (const Report& report : reports)
            count += report.kind == HumanType::Enemy && !report.alive ? 1 : 0;
        return count;
    }
    [[nodiscard]] int HostageReports() const {
        int count = 0;
        for (const Report& report : reports)
            count += report.kind == HumanType::Hostage ? 1 : 0;
        return count;
    }
};

/// The records the game core would hold: the progress and the emoji pools.
struct StandInRecords final : LinkStandIn<GameRecords> {
    PlayerData* progress = nullptr;
    std::vector<engine::TemplateRef> pool{engine::TemplateRef{"TestEmojiA"},
                                          engine::TemplateRef{"TestEmojiB"}};
    std::vector<engine::AssetRef<WeaponData>> catalog;

    using LinkStandIn::LinkStandIn;
    [[nodiscard]] PlayerData* Progress() const override { return progress; }
    [[nodiscard]] const std::vector<engine::AssetRef<WeaponData>>& Catalog() const override {
        return catalog;
    }
    [[nodiscard]] const std::vector<engine::TemplateRef>*
    EmojiPool(std::string_view keyword) const override {
        for (const char* known : {"abuse", "free", "death", "killed", "bully", "hit"}) {
            if (keyword == known) return &pool;
        }
        return nullptr;
    }
    [[nodiscard]] engine::AssetRef<engine::Sprite> NextWeaponSprite() override { return {}; }
};

/// The saved sound switch.
struct StandInSave final : LinkStandIn<SavedGame> {
    bool sound = true;
    int saves = 0;
    int failedWrites = 0;

    using LinkStandIn::LinkStandIn;
    [[nodiscard]] bool SoundOn() const noexcept override { return sound; }
    void UpdateSavedData() override { ++saves; }
    void EnsureLoaded() override {}
    void CountFailedWrite() override { ++failedWrites; }
};

/// The roulette's bonus in force, as the test sets it.
struct StandInBonus final : LinkStandIn<RouletteBonus> {
    BonusType bonus = BonusType::none;

    using LinkStandIn::LinkStandIn;
    [[nodiscard]] BonusType Bonus() const noexcept override { return bonus; }
};

/// A second-chance window whose choice the test makes.
struct StandInSecondChance final : LinkStandIn<SecondChanceOffer> {
    std::function<void()> onFail;
    std::function<void()> onSuccess;
    bool open = false;
    int offers = 0; ///< requests that opened the window

    using LinkStandIn::LinkStandIn;
    void ShowSecondChanceWindow(std::function<void()> fail,
                                std::function<void()> success) override {
        if (open) return; // the real window ignores a request while it is open
        open = true;
        ++offers;
        onFail = std::move(fail);
        onSuccess = std::move(success);
    }
    void SaveHumanPoses() override {}
    void Decline() { Close(onFail); }
    void Rescue() { Close(onSuccess); }

private:
    void Close(std::function<void()>& outcome) {
        open = false;
        std::function<void()> run = std::move(outcome);
        onFail = nullptr;
        onSuccess = nullptr;
        if (run) run();
    }
};

struct Arena {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    sdk::PlatformServices& services = engine.Module<sdk::PlatformServices>();
    std::optional<engine::Engine::HookBatch> batch; // open until Start: the level is built first

    RecordingLevel level{engine};
    std::optional<StandInRecords> records{std::in_place, engine};
    std::optional<StandInSave> save;                 ///< none: no save, as a level run alone
    std::optional<StandInSecondChance> secondChance; ///< none: a fatal hit takes effect at once
    std::optional<StandInBonus> bonus;               ///< none: no roulette, no bonus
    engine::SceneObject* playerObject = nullptr;
    engine::SceneObject* hand = nullptr;
    Player* player = nullptr;
    PlayerData* progress = nullptr;

    /// The fixture templates, the progress equipped with their knife.
    Arena()
        : Arena(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "game" / "characters",
                "TestKnifeData") {}
    /// The templates of `folder` (the shipped content, say), the progress equipped with the
    /// weapon record `weapon`.
    Arena(const std::filesystem::path& folder, const std::string& weapon) {
        engine::ContentTypes& types = content.Types();
        RegisterAllContentTypes(types);
        const engine::ContentErrors errors = content.Open(folder);
        EXPECT_TRUE(errors.empty()) << engine::FormatErrors(errors);
        batch.emplace(engine);

        progress = &content.Assets().Add<PlayerData>("TestProgress");
        progress->currentWeapon = content.Assets().Reference<WeaponData>(weapon);
        records->progress = progress;

        playerObject = &engine.CreateObject("Player");
        playerObject->SetPosition({0.0f, 0.0f, 0.0f});
        player = &playerObject->AddBehaviour<Player>();
        player->humanType = HumanType::Player;
        hand = &engine.CreateObject("Hand", playerObject);
        hand->SetLocalPosition({0.5f, 1.5f, 0.5f});
        player->weaponPosition = hand;
        level.player = player;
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
        return hostage;
    }

    /// Ends the set-up (the created hooks run as the batch closes) and runs the first frame.
    void Start() {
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
