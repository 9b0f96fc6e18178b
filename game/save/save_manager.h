#pragma once
// Owns the saved document: at start-up it copies the stored progress, weapon unlocks and sound
// and vibration switches into the live game state; on every save it rebuilds the document from
// the stored text and the live state and writes it back under "GameData". Lives in the base
// scene.

#include "engine/scene/behaviour.h"
#include "engine/storage/key_value_store.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"
#include "game/save/save_data.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

class SaveManager final : public engine::Behaviour, public SavedGame {
public:
    /// The key of the saved document in the store.
    static constexpr std::string_view GameDataKey = "GameData";
    /// Prefix of the key an unreadable document is kept under, followed by a UTC time stamp.
    static constexpr std::string_view UnreadableKeyPrefix = "GameData.unreadable-";

    // --- the one instance ---
    /// Set when its object is created, cleared when it goes; the parts below the save reach it
    /// through SavedGame.
    static inline InstanceSlot<SaveManager> instance{"SaveManager::instance"};

    // --- the document ---
    /// The document in memory: the one read at start-up, or the one built by the last save.
    SaveData saveData;

    // --- operations ---
    /// Stored text into the live state; with nothing stored, makes the first save instead.
    void LoadSavedData();
    /// Live state into the stored text: rereads the stored document, copies the live state over
    /// it and writes it back.
    void UpdateSavedData() override;
    /// Writes `saveData` as compact JSON under "GameData".
    void SaveDataToJson();
    /// The progress record, copied into (set true) or out of (set false) `saveData`.
    void CheckPlayerData(bool set);
    /// The sound and vibration switches of the preferences screen, likewise.
    void CheckPreferences(bool set);
    /// The weapon unlocks of the catalog, likewise (matched by weapon name).
    void CheckWeapons(bool set);
    /// Deletes the stored document (only that key) and quits; does nothing when none is stored.
    void ResetProgress();

    // --- start-up order ---
    /// Runs LoadSavedData and then restores the saved weapon (GameCore's
    /// SetMyWeaponAsSaveDataAsks), once per run, the first time anything needs the loaded state:
    /// this behaviour's start step, or the preferences screen's start if that comes first.
    void EnsureLoaded() override;
    /// The saved preferences have the sound on.
    [[nodiscard]] bool SoundOn() const noexcept override { return saveData.preferences.sound; }
    /// True once LoadSavedData has begun.
    [[nodiscard]] bool HasLoaded() const noexcept { return loaded; }

    // --- failed saves ---
    /// Saves of this run that did not reach the store (each was logged; the next save point
    /// writes the whole document again).
    [[nodiscard]] int FailedSaves() const noexcept { return failedSaves; }
    /// True while the last save failed: the stored document is behind the game.
    [[nodiscard]] bool SaveBehind() const noexcept { return saveBehind; }
    void CountFailedWrite() override;

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    [[nodiscard]] engine::KeyValueStore& Store() const;
    /// Reads the stored document into `into`. False when nothing is stored, or when the stored
    /// text is not a readable document: it is then kept under an "unreadable" key (logged) and
    /// the caller carries on as on a first launch.
    bool ReadStoredDocument(SaveData& into);
    /// Copies an unreadable value aside, with its own kind and bytes; false when the copy could
    /// not be written.
    bool KeepUnreadable(const engine::RawValue& value, std::string_view why);
    /// Counts, logs and shows a save that did not reach the store.
    void SaveFailed(std::string_view why);
    /// A save went through after failed ones: the notice goes.
    void SaveSucceeded();

    bool loaded = false; ///< LoadSavedData has begun
    /// Set when an unreadable document could not be copied aside, or when the store could not
    /// read it at all: it is then never overwritten.
    bool keepStoredDocument = false;
    int failedSaves = 0;
    bool saveBehind = false;
};

} // namespace game
