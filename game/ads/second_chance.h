#pragma once
// The second-chance window: when a hostage or the player's character takes a fatal hit, the game
// freezes and this window counts five seconds of real time down. A rewarded advert watched to the
// end undoes the hit and puts the level's living characters back where the level set them up;
// declining, or letting the time run out, lets the hit take effect.
//
// The character that was hit hands two callbacks: what failure means for it and what success
// means for it. The window only decides which one runs, exactly once.

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace game {

class Human;
class LevelController;

/// A character of the level and where it stood when the level was set up.
struct HumanInfo {
    engine::Ref<Human> humanLink;
    engine::Vec3 startPos{0.0f}; ///< world position
};

class SecondChance final : public engine::Behaviour, public SecondChanceOffer {
public:
    /// Seconds of real time the player has to decide.
    static constexpr float CountdownSeconds = 5.0f;

    ~SecondChance() override;

    /// The one instance, set when its object is created and cleared when it goes; nullptr when
    /// there is none.
    [[nodiscard]] static SecondChance* Current() noexcept { return current; }
    /// Reached by the characters and the level through SecondChanceOffer.

    // --- operations ---
    /// Remembers where every character of the current level pattern stands, wave by wave
    /// (LevelController::HumansOnLevel). The level controller calls it once, when it is created,
    /// so the positions are those of the level's set-up. A new level also closes a window left
    /// on its failed panel by the level before, so that level's first fatal hit opens it again.
    void SaveHumanPoses() override;
    /// The same, from a given list of characters (empty entries are skipped).
    void SaveHumanPoses(const std::vector<Human*>& humans);
    /// Opens the window and starts the countdown. Called on a fatal hit after the caller has set
    /// the time scale to 0. `onFail` runs when the player declines or the time runs out;
    /// `onSuccess` when a rewarded advert has granted its reward. Ignored, callbacks dropped,
    /// while the window is open (also on its failed panel).
    void ShowSecondChanceWindow(std::function<void()> onFail,
                                std::function<void()> onSuccess) override;
    /// The same, told what was struck: `causeText` reads "HOSTAGE HIT" or "YOU GOT HIT", the
    /// marker rings the character on the screen and the countdown ring moves aside so that it
    /// covers neither.
    void ShowSecondChanceWindowFor(const FatalHit& hit, std::function<void()> onFail,
                                   std::function<void()> onSuccess) override;
    /// The continue control: when a rewarded advert is ready, stops the countdown and asks for
    /// it; otherwise does nothing and the countdown goes on. An advert that ends without its
    /// reward (closed early, failed to display) starts the countdown again from where it stood,
    /// so the player can try again or decline, and time running out still ends the chance.
    void RestoreGame();
    /// Closes the window, whatever it shows, without running either callback.
    void CloseWindow();

    // --- queries ---
    /// The window's root is active (counting, waiting for the advert, or on the failed panel).
    [[nodiscard]] bool IsOpen() const;
    /// The countdown is running.
    [[nodiscard]] bool IsCounting() const;
    [[nodiscard]] const std::vector<HumanInfo>& HumanInfos() const noexcept { return humanInfos; }
    /// Seconds left on the countdown (CountdownSeconds before it starts).
    [[nodiscard]] float LeftSeconds() const noexcept { return leftSeconds; }
    /// Screen pixels round the struck character as the gameplay camera sees it, with a margin;
    /// empty (zero size) when no character was named or it is out of sight.
    [[nodiscard]] engine::UiRect StruckRect() const;

    // --- hooks ---
    void WhenCreated() override;
    /// Wires the decline control to FailChance and the continue control to RestoreGame.
    void StartStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

    // --- authored ---
    engine::Ref<engine::SceneObject> secondChanceObj;  ///< the panel with counter, timer, controls
    engine::Ref<engine::SceneObject> failedObj;        ///< the panel shown once the chance is gone
    engine::Ref<engine::SceneObject> loseParentWindow; ///< the window's root, with a canvas group
    engine::Ref<engine::TextLabel> counterText;        ///< whole seconds left
    engine::Ref<engine::Image> roundImage;   ///< circular timer: fill = share of time left
    engine::Ref<engine::Button> closeButton; ///< the decline control
    /// The continue control. Content cannot name an operation for a click, so the window wires
    /// it to RestoreGame itself; empty: wired elsewhere.
    engine::Ref<engine::Button> continueButton;
    /// Why the window opened, placed beside the struck character's ring; empty when not told.
    engine::Ref<engine::TextLabel> causeText;
    engine::Ref<engine::RectLayout> struckMarker; ///< a ring drawn round the struck character
    /// The countdown ring's widgets (track, timer, face, counter): moved and shrunk together,
    /// from where they were authored, to keep clear of the struck character.
    std::vector<engine::Ref<engine::RectLayout>> ringParts;

private:
    /// Where the window is in its story; decides which callback may still run.
    enum class WindowState : std::uint8_t { Closed, Counting, WaitingForReward, Failed };

    /// Counts leftSeconds down to 0 while the level the window opened for is loaded.
    engine::Routine BackCounter(engine::Ref<LevelController> level);
    void StartCountdown();
    /// The advert ended without its reward: the chance is on offer again.
    void ResumeCountdown();
    /// The decline control and the end of the countdown: the hit takes effect.
    void FailChance();
    /// The reward of the advert: the level goes on from its set-up positions.
    void RestoreFromAds();
    void StopCountdown();
    void ReleaseSlot() noexcept;
    /// Marker on the struck character, and the ring where it covers neither (both hidden or
    /// at home when no character was named). Runs at opening and at each countdown step: a
    /// struck player keeps falling while the window is open.
    void PlaceCauseWidgets();

    static inline InstanceSlot<SecondChance> current{"SecondChance::Current"};

    std::function<void()> onSuccessAction;   ///< success callback of the open request
    std::function<void()> onFailAction;      ///< fail callback of the open request
    engine::RoutineId timerRoutine;          ///< the running countdown
    engine::Ref<LevelController> levelOfHit; ///< the level the open window was asked for
    std::vector<HumanInfo> humanInfos;       ///< start positions of the level's characters
    FatalHit hit;                            ///< what the open window was asked for
    struct Placement {
        engine::Vec2 offset{0.0f}, size{0.0f};
    };
    std::vector<Placement> ringHome; ///< the ring parts as authored
    int ringSpot = 0;                ///< which of the ring's places is in use
    float leftSeconds = CountdownSeconds;
    float totalSeconds = CountdownSeconds;
    WindowState state = WindowState::Closed;
};

} // namespace game
