#pragma once
// The bonus roulette: a window offering a random bonus for a rewarded advert. While it waits its
// frames glow one after another; once the advert's reward is granted a light runs four laps over
// the frames, slowing down, and stops on a bonus that differs from the most recent results. The
// chosen bonus pulses, the others fade, particles play and the window closes.
//
// The first two offers ever are skipped (the count is kept in the store under "bonusShowTries");
// later offers open the window only when a rewarded advert is ready. The bonus serves the next
// level that starts and goes back to none when that level ends.

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/bonus_variant.h"
#include "game/records/bonus_type.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"
#include "game/records/weapon_data.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {
class ParticleSystem;
}

namespace game {

class LevelController;

class BonusByAds final : public engine::Behaviour, public RouletteBonus {
public:
    /// Store key of the skip counter (an integer; absent means 0). Kept apart from the saved
    /// game document.
    static constexpr std::string_view bonusShowTries = "bonusShowTries";
    /// Offers skipped before the window may open.
    static constexpr int SkippedOffers = 2;
    /// Laps of the light over the frames in a roll.
    static constexpr int RollLaps = 4;

    ~BonusByAds() override;

    // --- the one instance and its bonus ---
    /// The one instance, set when its object is created and cleared when it goes; nullptr when
    /// there is none.
    [[nodiscard]] static BonusByAds* Current() noexcept { return current; }
    /// The bonus chosen by the last roll; none before any roll, after SetDefaultBonus, and when
    /// there is no roulette.
    [[nodiscard]] static BonusType CurrentBonus() noexcept;
    /// This roulette's chosen bonus (what the player's character throws with).
    [[nodiscard]] BonusType Bonus() const noexcept override;
    /// Puts the bonus back to none and clears alreadyClosed.
    static void SetDefaultBonus() noexcept;
    /// The weapon the current bonus equips, from the bonus table of `engine`'s content; nullptr
    /// for none, for a bonus without a weapon (dualKnife) and without a table.
    [[nodiscard]] static WeaponData* BonusWeapon(engine::Engine& engine);

    // --- operations ---
    /// Offers the roulette. `onEndLogic` runs exactly once: at once when the offer is skipped,
    /// when the player closes the window, or when a roll has ended.
    void ShowBonusesWindow(std::function<void()> onEndLogic);

    // --- queries ---
    [[nodiscard]] bool IsOpen() const;
    /// True while the idle glow should run.
    [[nodiscard]] bool IsWaiting() const noexcept { return waiting; }
    /// The most recent roll results, oldest first.
    [[nodiscard]] const std::vector<BonusType>& LastBonuses() const noexcept { return lastBonuses; }

    // --- hooks ---
    void WhenCreated() override;
    /// Wires the launch control to AdsForRoll and the close control to the close sequence.
    void StartStep() override;
    /// Ends the bonus once the level it served has stopped running.
    void FrameStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

    // --- authored (one entry per bonus, in BonusType order from dualKnife) ---
    std::vector<engine::Ref<engine::SceneObject>>
        activeFrames; ///< highlight frames, each with an Image
    std::vector<engine::Ref<engine::SceneObject>>
        particleImages;                                   ///< glow shown on the chosen bonus
    std::vector<engine::Ref<BonusVariant>> bonusVariants; ///< the tiles
    engine::Ref<engine::SceneObject> bonusesWindow;       ///< the window's root
    engine::Ref<engine::Button> launchButton;             ///< plays the advert, then rolls
    engine::Ref<engine::Button> closeButton;              ///< closes without a bonus
    /// Set when the window has closed, cleared by SetDefaultBonus; nothing reads it.
    bool alreadyClosed = false;
    std::vector<engine::Ref<engine::ParticleSystem>> particlesWin; ///< played when a roll stops

private:
    void AdsForRoll();
    void LaunchRoll();
    void CloseSequence();
    /// Draws the bonus (never one of lastBonuses) and records it.
    [[nodiscard]] int ChooseBonus();
    engine::Routine AnimateActiveFrame(engine::Ref<engine::Image> image, float oneWayTime,
                                       bool freezeOnFull, bool noAlphaAnim);
    engine::Routine AnimateWaitRoll();
    engine::Routine AnimateRoll();
    [[nodiscard]] engine::Image* FrameImage(std::size_t frame) const;
    void ReleaseSlot() noexcept;

    static inline InstanceSlot<BonusByAds> current{"BonusByAds::Current"};

    int currentBonusId = 0;                    ///< the chosen bonus as a BonusType value
    std::function<void()> onClosedAction;      ///< the offer's onEndLogic, until it has run
    std::function<void()> onClosedClickAction; ///< the close sequence, set before the first frame
    bool waiting = true;                       ///< the idle glow runs while true
    bool rewardPending = false;                ///< an advert was asked for and has not rewarded
    std::vector<BonusType> lastBonuses;        ///< recent results, oldest first, at most N - 1

    // The level the bonus serves: the first level to start after the roll.
    engine::Ref<LevelController> rolledDuring; ///< the level loaded when the roll chose
    engine::Ref<LevelController> servedLevel;  ///< the level that started with the bonus
};

} // namespace game
