#pragma once
// The few calls that go up the game's layers — a character reporting a kill to the level, a
// weapon asking whether sounds are on, the level reporting its end to the game flow — go through
// these narrow interfaces. Each is implemented by one manager above (named on it), which takes
// the link's slot when it is created and releases it when it goes, next to its own `instance`
// slot. A free slot means that manager is not there, which callers handle as they always have
// (a level scene run alone, a test with only the parts it needs).

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/sprite.h"
#include "game/records/bonus_type.h"
#include "game/records/instance_slot.h"
#include "game/records/player_data.h"
#include "game/records/weapon_data.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

class Character;

/// What the characters and the weapons tell the level they are in. Implemented by
/// LevelController.
class LevelEvents {
public:
    static inline InstanceSlot<LevelEvents> current{"LevelEvents::current"};

    /// A character was hit or died (or nothing, on the first arrival at a stop).
    virtual void CalculateKills(Character* killed) = 0;
    /// A weapon hit `hitted`; every fifth hit shows the "hit" emoji on it.
    virtual void HumanWeaponHitEmoji(Character& hitted) = 0;
    /// The player's character has created a new weapon in its hand.
    virtual void PlayerWeaponJustSpawned() = 0;
    /// The level is lost.
    virtual void Lose() = 0;
    /// The level has been won or lost; its first result stands, and no one strikes any more.
    [[nodiscard]] virtual bool LevelHasEnded() const noexcept = 0;
    /// The player's character of this level, or nullptr.
    [[nodiscard]] virtual Character* PlayerCharacter() const = 0;

protected:
    ~LevelEvents() = default;
};

/// The run-time records the game core holds and the pools it picks from. Implemented by GameCore.
class GameRecords {
public:
    static inline InstanceSlot<GameRecords> current{"GameRecords::current"};

    /// The run-time progress, or nullptr when none is set.
    [[nodiscard]] virtual PlayerData* Progress() const = 0;
    /// The weapon catalog, in unlock order.
    [[nodiscard]] virtual const std::vector<engine::AssetRef<WeaponData>>& Catalog() const = 0;
    /// The emoji pool of `keyword` ("abuse", "free", "death", "killed", "bully", "hit"; exact
    /// case), or nullptr for any other word.
    [[nodiscard]] virtual const std::vector<engine::TemplateRef>*
    EmojiPool(std::string_view keyword) const = 0;
    /// Icon of the next weapon to unlock.
    [[nodiscard]] virtual engine::AssetRef<engine::Sprite> NextWeaponSprite() = 0;

protected:
    ~GameRecords() = default;
};

/// The game flow's steps that the level, the screens and the save start. Implemented by
/// GameCore.
class GameFlow {
public:
    static inline InstanceSlot<GameFlow> current{"GameFlow::current"};

    /// The start control was pressed.
    virtual void ActivateGameLevel() = 0;
    /// The level was won (hostages evacuated).
    virtual void LevelWasWin() = 0;
    /// The level was lost.
    virtual void LevelWasLose() = 0;
    /// Next (or return) was pressed.
    virtual void ProceedToNextLevel() = 0;
    /// A move to the next (or the same) level is under way.
    [[nodiscard]] virtual bool MovingToNextLevel() const noexcept = 0;
    /// Where the aim hint points: the first target of the current level; zero when none.
    [[nodiscard]] virtual engine::Vec3 SetAimTarget() = 0;
    /// Equips the catalog weapon whose name the save holds.
    virtual void SetMyWeaponAsSaveDataAsks() = 0;

protected:
    ~GameFlow() = default;
};

/// The screens as the level feeds them. Implemented by UIController.
class LevelScreens {
public:
    static inline InstanceSlot<LevelScreens> current{"LevelScreens::current"};

    /// Feeds the in-game progress bar: waves reached over waves of the pattern (above 1 once
    /// every wave is done).
    virtual void ShowLevelProgress(float share) = 0;
    /// Shows the aim hint over the world point `target`.
    virtual void ShowAimHint(const engine::Vec3& target) = 0;

protected:
    ~LevelScreens() = default;
};

/// The saved game as the parts below the save use it. Implemented by SaveManager.
class SavedGame {
public:
    static inline InstanceSlot<SavedGame> current{"SavedGame::current"};

    /// The saved preferences have the sound on.
    [[nodiscard]] virtual bool SoundOn() const noexcept = 0;
    /// Live state into the stored document.
    virtual void UpdateSavedData() = 0;
    /// Loads the stored document once per run, the first time anything needs it.
    virtual void EnsureLoaded() = 0;
    /// Another stored value of the game (a counter) did not reach the store; the caller has
    /// logged which and why. Counted and shown like a failed save.
    virtual void CountFailedWrite() = 0;

protected:
    ~SavedGame() = default;
};

/// The second-chance window as a fatal hit and a new level reach it. Implemented by SecondChance.
/// What a fatal hit struck, so that the second-chance window can say why it opened and point
/// at the character.
struct FatalHit {
    bool playerStruck = false;                  ///< the player's character; else a hostage
    engine::Ref<engine::SceneObject> character; ///< the struck character's own object
};

class SecondChanceOffer {
public:
    static inline InstanceSlot<SecondChanceOffer> current{"SecondChanceOffer::current"};

    /// Opens the window (time already frozen by the caller); exactly one of the callbacks runs
    /// later, or neither while the window is already open.
    virtual void ShowSecondChanceWindow(std::function<void()> onFail,
                                        std::function<void()> onSuccess) = 0;
    /// The same, told what was struck: the window names the cause and marks the character.
    virtual void ShowSecondChanceWindowFor(const FatalHit& hit, std::function<void()> onFail,
                                           std::function<void()> onSuccess) {
        static_cast<void>(hit);
        ShowSecondChanceWindow(std::move(onFail), std::move(onSuccess));
    }
    /// Remembers where the new level's characters stand.
    virtual void SaveHumanPoses() = 0;

protected:
    ~SecondChanceOffer() = default;
};

/// The bonus the roulette chose, as the player's character throws with it. Implemented by
/// BonusByAds.
class RouletteBonus {
public:
    static inline InstanceSlot<RouletteBonus> current{"RouletteBonus::current"};

    /// The bonus in force; none before any roll.
    [[nodiscard]] virtual BonusType Bonus() const noexcept = 0;

protected:
    ~RouletteBonus() = default;
};

/// The bonus in force: the roulette's, none without one.
[[nodiscard]] inline BonusType CurrentRouletteBonus() noexcept {
    const RouletteBonus* roulette = RouletteBonus::current;
    return roulette ? roulette->Bonus() : BonusType::none;
}

} // namespace game
