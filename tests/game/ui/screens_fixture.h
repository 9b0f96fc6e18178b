#pragma once
// A headless engine with the real content folder open, the Screens and SaveManager templates
// copied in, and a GameCore made in code around a progress record and a catalog of weapons
// that each test sets up. GameCore is disabled unless asked, so no level loading starts: the
// tests drive the screens and the save directly and look at what the player would see.

#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/memory_key_value_store.h"
#include "engine/storage/storage.h"
#include "game/content_types.h"
#include "game/flow/game_core.h"
#include "game/save/save_manager.h"
#include "game/ui/ui_controller.h"
#include "sdk/services/platform_services.h"
#include "tests/support/quiet_engine_config.h"

#include <memory>
#include <string>
#include <vector>

namespace game::testing {

using tapstrike::testing_support::QuietEngineConfig;

/// One weapon of the test catalog; an empty name leaves the catalog slot empty.
struct TestWeapon {
    std::string name;
    bool available = false;
};

struct ScreensOptions {
    std::vector<TestWeapon> catalog{{"Knife", true}, {"Axe", false}, {"Star", false}};
    int money = 0;
    int world = 0;
    int levelInWorld = 0;
    int levelProgress = 0;
    std::vector<int> levelsPerWorld{5, 3};
    /// Text under "GameData" before the start; empty: nothing stored.
    std::string storedDocument;
    /// A store shared with an earlier engine (a restart); null: a fresh in-memory store.
    engine::KeyValueStore* sharedStore = nullptr;
};

/// Lends an existing store to another engine, so a test can restart on the same data.
class BorrowedStore final : public engine::KeyValueStore {
public:
    explicit BorrowedStore(engine::KeyValueStore& store) : store(store) {}
    std::optional<std::string> GetText(std::string_view key) const override {
        return store.GetText(key);
    }
    std::int32_t GetInteger(std::string_view key, std::int32_t fallback) const override {
        return store.GetInteger(key, fallback);
    }
    bool HasKey(std::string_view key) const override { return store.HasKey(key); }
    std::optional<engine::RawValue> GetRaw(std::string_view key) const override {
        return store.GetRaw(key);
    }
    engine::StoreRead Read(std::string_view key) const override { return store.Read(key); }
    bool SetText(std::string_view key, std::string_view value) override {
        ++writes;
        return !refuseWrites && store.SetText(key, value);
    }
    bool SetInteger(std::string_view key, std::int32_t value) override {
        return !refuseWrites && store.SetInteger(key, value);
    }
    bool SetRaw(std::string_view key, const engine::RawValue& value) override {
        ++writes;
        return !refuseWrites && store.SetRaw(key, value);
    }
    bool DeleteKey(std::string_view key) override { return !refuseWrites && store.DeleteKey(key); }
    bool DeleteAll() override { return !refuseWrites && store.DeleteAll(); }
    void SetTextThen(std::string_view key, std::string_view value,
                     engine::WriteOutcome outcome) override {
        ++writes;
        if (refuseWrites) {
            if (outcome) outcome(false);
            return;
        }
        store.SetTextThen(key, value, std::move(outcome));
    }
    void SetIntegerThen(std::string_view key, std::int32_t value,
                        engine::WriteOutcome outcome) override {
        if (refuseWrites) {
            if (outcome) outcome(false);
            return;
        }
        store.SetIntegerThen(key, value, std::move(outcome));
    }
    void DeliverOutcomes() override { store.DeliverOutcomes(); }
    bool Drain() override { return store.Drain(); }
    int writes = 0;            ///< SetText calls (saves)
    bool refuseWrites = false; ///< every write fails, as a full disk's would

private:
    engine::KeyValueStore& store;
};

struct ScreensWorld {
    explicit ScreensWorld(const ScreensOptions& options = {}) {
        if (!options.sharedStore) ownStore = std::make_unique<engine::MemoryKeyValueStore>();
        engine::KeyValueStore& target = options.sharedStore ? *options.sharedStore : *ownStore;
        auto borrowed = std::make_unique<BorrowedStore>(target);
        store = borrowed.get();
        engine.Module<engine::Storage>().SetStore(std::move(borrowed));
        if (!options.storedDocument.empty()) store->SetText("GameData", options.storedDocument);
        store->writes = 0;

        RegisterAllContentTypes(content.Types());
        // Only the UI templates and assets are used here; the shipped content's own check is
        // a test of its own.
        (void)content.Open(TAPSTRIKE_CONTENT_DIR);

        auto& assets = content.Assets();
        player = &assets.Add<PlayerData>("TestPlayerData");
        player->currentMoney = options.money;
        player->currentWorldFromPool = options.world;
        player->currentLevelInWorld = options.levelInWorld;
        player->levelProgress = options.levelProgress;

        engine::Engine::HookBatch batch(engine);
        engine::SceneObject& managers = engine.CreateObject("Managers");
        core = &managers.AddBehaviour<GameCore>();
        core->SetEnabled(false); // no level loading in these tests
        core->playerData = assets.Reference<PlayerData>("TestPlayerData");
        for (std::size_t i = 0; i < options.catalog.size(); ++i) {
            const TestWeapon& w = options.catalog[i];
            if (w.name.empty()) {
                core->allGuns.emplace_back();
                weapons.push_back(nullptr);
                continue;
            }
            const std::string assetName = "TestWeapon" + std::to_string(i);
            WeaponData& weapon = assets.Add<WeaponData>(assetName);
            weapon.weaponName = w.name;
            weapon.isAvalable = w.available;
            core->allGuns.push_back(assets.Reference<WeaponData>(assetName));
            weapons.push_back(&weapon);
        }
        player->currentWeapon = core->allGuns.front();
        for (int levels : options.levelsPerWorld) {
            WorldData world;
            world.levels.resize(static_cast<std::size_t>(levels));
            core->worlds.push_back(world);
        }
        screens = content.CreateCopy("Screens");
        saveObject = content.CreateCopy("SaveManager");
    }

    ~ScreensWorld() = default;
    ScreensWorld(const ScreensWorld&) = delete;
    ScreensWorld& operator=(const ScreensWorld&) = delete;

    // --- running ---
    void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }

    // --- what is there ---
    [[nodiscard]] UIController& Ui() const { return *UIController::instance; }
    [[nodiscard]] SaveManager& Save() const { return *SaveManager::instance; }
    [[nodiscard]] PreferencesManager& Prefs() const { return *Ui().prefsMenu; }
    [[nodiscard]] std::string Stored() const { return store->GetText("GameData").value_or(""); }
    [[nodiscard]] sdk::Haptics& Haptics() {
        return engine.Module<sdk::PlatformServices>().GetHaptics();
    }
    /// The named screens that are open now, in the switchboard's order.
    [[nodiscard]] std::string OpenScreens() const {
        const UIController& ui = Ui();
        std::string open;
        const auto add = [&open](const char* name, const engine::Behaviour& screen) {
            if (screen.Object().ActiveSelf()) open += open.empty() ? name : std::string(" ") + name;
        };
        add("main", *ui.mainMenu);
        add("inGame", *ui.inGameMenu);
        add("prefs", *ui.prefsMenu);
        add("loader", *ui.loaderMenu);
        add("newWeapon", *ui.newWeaponMenu);
        add("finish", *ui.finishMenu);
        add("failed", *ui.failedMenu);
        return open.empty() ? "none" : open;
    }

    std::unique_ptr<engine::MemoryKeyValueStore> ownStore; // before the engine: it outlives it
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    BorrowedStore* store = nullptr;
    PlayerData* player = nullptr;
    std::vector<WeaponData*> weapons; ///< by catalog slot; null for an empty slot
    GameCore* core = nullptr;
    engine::SceneObject* screens = nullptr;
    engine::SceneObject* saveObject = nullptr;
};

} // namespace game::testing
