// Loading and saving the game document, and the weapon reconciliation by name.
#include "game/save/save_manager.h"

#include "engine/assets/json_record.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/storage/storage.h"
#include "game/ui/ui_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace game {

namespace {

/// "20250314T093005Z": the UTC time now, for the key an unreadable document is kept under.
std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

/// "an integer", "a real", ...: the kind of a stored value, for the log line.
std::string_view KindOf(const engine::RawValue& value) {
    constexpr std::string_view names[] = {"an integer", "a real", "a text", "a blob"};
    return names[value.index()];
}

PlayerData* LivePlayer() {
    const GameRecords* core = GameRecords::current;
    return core ? core->Progress() : nullptr;
}

PreferencesManager* LivePreferences() {
    if (!UIController::instance) return nullptr;
    return UIController::instance->prefsMenu.Get();
}

} // namespace

// ---------------------------------------------------------------- hooks

void SaveManager::WhenCreated() {
    instance.Take(*this, GetEngine());
    SavedGame::current.Take(*this, GetEngine());
}

void SaveManager::StartStep() {
    EnsureLoaded();
}

void SaveManager::WhenDestroyed() {
    instance.Release(*this);
    SavedGame::current.Release(*this);
}

void SaveManager::Fields(engine::FieldVisitor& /*v*/) {}

// ---------------------------------------------------------------- load and save

void SaveManager::EnsureLoaded() {
    if (loaded) return;
    LoadSavedData();
    // Before any other save: the next one writes the equipped weapon's name over the stored one.
    if (GameFlow* flow = GameFlow::current) flow->SetMyWeaponAsSaveDataAsks();
}

void SaveManager::LoadSavedData() {
    loaded = true;
    SaveData stored;
    if (!ReadStoredDocument(stored)) {
        // First launch (or a reset, or an unreadable document set aside): the live state still
        // holds the authored values, and they become the first save.
        UpdateSavedData();
        return;
    }
    saveData = std::move(stored);
    CheckPlayerData(false);
    CheckPreferences(false);
    CheckWeapons(false);
    GetLog().Info(saveData.playerInfo.currentWeaponName);
}

void SaveManager::UpdateSavedData() {
    // Start from the stored text, not from memory: what the live state does not supply
    // (firstLaunch, weapons no longer in the catalog) is carried over.
    SaveData rebuilt;
    if (!ReadStoredDocument(rebuilt)) rebuilt = SaveData{};
    saveData = std::move(rebuilt);
    CheckPlayerData(true);
    CheckPreferences(true);
    CheckWeapons(true);
    SaveDataToJson();
}

void SaveManager::SaveDataToJson() {
    if (keepStoredDocument) {
        SaveFailed("the stored document could not be read, or not kept elsewhere, so it is left "
                   "as it is");
        return;
    }
    // The store logs its own reason (disk full, locked, refused) before the outcome comes: at
    // once from a store that writes as it is called, at a later frame's start (or a drain)
    // from one that writes in the background.
    Store().SetTextThen(GameDataKey, engine::WriteJsonRecord(saveData),
                        [saver = engine::Ref<SaveManager>(*this)](bool written) {
                            if (!saver) return;
                            if (written)
                                saver->SaveSucceeded();
                            else
                                saver->SaveFailed("the store did not take the write");
                        });
}

void SaveManager::SaveFailed(std::string_view why) {
    ++failedSaves;
    saveBehind = true;
    GetLog().Error("GameData: not saved ({}); {} failed so far, the progress is kept in memory and "
                   "saved again at the next save point",
                   why,
                   failedSaves == 1 ? std::string("1 save") : fmt::format("{} saves", failedSaves));
    if (UIController::instance) UIController::instance->ShowSaveNotice(true);
}

void SaveManager::CountFailedWrite() {
    ++failedSaves;
    saveBehind = true;
    if (UIController::instance) UIController::instance->ShowSaveNotice(true);
}

void SaveManager::SaveSucceeded() {
    if (!saveBehind) return;
    saveBehind = false;
    GetLog().Error("GameData: saved again; the stored document is up to date ({} failed {} in "
                   "this run)",
                   failedSaves, failedSaves == 1 ? "save" : "saves");
    if (UIController::instance) UIController::instance->ShowSaveNotice(false);
}

void SaveManager::ResetProgress() {
    if (!Store().HasKey(GameDataKey)) return;
    if (!Store().DeleteKey(GameDataKey)) {
        // Quitting now would bring the progress back at the next start, unannounced.
        GetLog().Error("GameData: the reset failed, the stored document is still there; the game "
                       "goes on");
        return;
    }
    GetEngine().GetApplication().Quit();
}

// ---------------------------------------------------------------- the three copies

void SaveManager::CheckPlayerData(bool set) {
    PlayerData* player = LivePlayer();
    if (!player) return;
    PlayerInfo& info = saveData.playerInfo;
    if (set) {
        info.currentLevelInWorld = player->currentLevelInWorld;
        info.currentWeaponName =
            player->currentWeapon ? player->currentWeapon->weaponName : std::string();
        info.money = player->currentMoney;
        info.currentWorldFromPool = player->currentWorldFromPool;
        info.levelProgress = player->levelProgress;
    } else {
        player->currentLevelInWorld = info.currentLevelInWorld;
        player->currentWorldFromPool = info.currentWorldFromPool;
        // A stored document may hold a wrapped (negative) counter, or more levels won than the
        // counter keeps (its level number would not fit); they are read into range.
        player->currentMoney = std::max(0, info.money);
        player->levelProgress = std::clamp(info.levelProgress, 0, MaxLevelProgress);
        if (player->currentMoney != info.money || player->levelProgress != info.levelProgress) {
            GetLog().Error("GameData: money {} and levels won {} are outside the counters' range; "
                           "read as {} and {}",
                           info.money, info.levelProgress, player->currentMoney,
                           player->levelProgress);
        }
    }
}

void SaveManager::CheckPreferences(bool set) {
    PreferencesManager* screen = LivePreferences();
    if (!screen) return;
    if (set) {
        saveData.preferences.sound = screen->sound.current;
        saveData.preferences.vibro = screen->vibro.current;
    } else {
        screen->sound.current = saveData.preferences.sound;
        screen->vibro.current = saveData.preferences.vibro;
    }
}

void SaveManager::CheckWeapons(bool set) {
    const GameRecords* core = GameRecords::current;
    if (!core) return;
    const auto& catalog = core->Catalog();
    std::vector<WeaponInfo>& saved = saveData.weaponInfo;
    for (const engine::AssetRef<WeaponData>& slot : catalog) {
        WeaponData* weapon = slot.Get();
        if (!weapon) continue; // an empty slot takes part in no comparison
        bool listed = false;
        for (WeaponInfo& entry : saved) {
            if (entry.weaponName != weapon->weaponName) continue;
            listed = true;
            if (set) {
                entry.isAvalable = weapon->isAvalable; // every entry of that name
            } else {
                weapon->isAvalable = entry.isAvalable; // the last entry of that name wins
            }
        }
        // A weapon without an entry gets one at the end, wherever it sits in the catalog, so that
        // a weapon added in the middle of the catalog keeps its unlock too. Entries are never
        // removed or reordered; those of weapons no longer in the catalog are carried over.
        if (set && !listed) saved.push_back({weapon->weaponName, weapon->isAvalable});
    }
}

// ---------------------------------------------------------------- the stored text

engine::KeyValueStore& SaveManager::Store() const {
    return GetEngine().Module<engine::Storage>().Store();
}

bool SaveManager::ReadStoredDocument(SaveData& into) {
    if (keepStoredDocument) return false;
    const engine::StoreRead stored = Store().Read(GameDataKey);
    if (!stored.error.empty()) {
        // Not "nothing stored": starting afresh would overwrite the progress at the next save.
        keepStoredDocument = true;
        GetLog().Error("GameData: the stored document could not be read ({}); it is left as it "
                       "is and this run saves nothing",
                       stored.error);
        return false;
    }
    if (!stored.value) return false; // nothing stored
    const auto* text = std::get_if<std::string>(&*stored.value);
    if (!text) {
        // A value of another kind where the document belongs: kept as it is, bytes and kind,
        // never overwritten unseen.
        KeepUnreadable(*stored.value,
                       fmt::format("{} value, expected JSON text", KindOf(*stored.value)));
        return false;
    }
    SaveData read; // a new document: members the text lacks keep its values
    const engine::ContentErrors errors = engine::ReadJsonRecord(*text, read, GameDataKey);
    if (errors.empty()) {
        into = std::move(read);
        return true;
    }
    KeepUnreadable(engine::RawValue(*text), errors.front().Text());
    return false;
}

bool SaveManager::KeepUnreadable(const engine::RawValue& value, std::string_view why) {
    engine::KeyValueStore& store = Store();
    std::string key = fmt::format("{}{}", UnreadableKeyPrefix, UtcStamp());
    for (int n = 2; store.HasKey(key); ++n)
        key = fmt::format("{}{}-{}", UnreadableKeyPrefix, UtcStamp(), n);
    // Each step waits for the one before: the document is deleted only once its copy is
    // stored, and the next save must not overwrite a document that could not be kept.
    if (!store.SetRaw(key, value) || !store.Drain() || !store.DeleteKey(GameDataKey) ||
        !store.Drain()) {
        keepStoredDocument = true;
        GetLog().Error(
            "GameData: the stored document is not readable ({}), and it could not be kept under "
            "\"{}\"; it is left in place and this run saves nothing",
            why, key);
        return false;
    }
    GetLog().Error("GameData: the stored document is not readable ({}); kept it under \"{}\" and "
                   "started as on a first launch",
                   why, key);
    return true;
}

} // namespace game
