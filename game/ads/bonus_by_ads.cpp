// The bonus roulette: offers, the idle glow, the advert, the roll and the bonus's one level.
#include "game/ads/bonus_by_ads.h"

#include "engine/audio/audio_module.h"
#include "engine/render_data/particle_system.h"
#include "engine/storage/storage.h"
#include "game/ads/ads_manager.h"
#include "game/characters/player.h"
#include "game/level/level_controller.h"
#include "game/records/bonuses_loader_config.h"
#include "game/records/links.h"
#include "game/records/player_data.h"

#include <algorithm>
#include <utility>

namespace game {
namespace {

constexpr engine::Colour ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};
constexpr int FadeSteps = 30;           // alpha steps of a glow, each way
constexpr float IdleGlowSeconds = 0.5f; // one way; a frame glows for twice this
constexpr float RollSlowestStepSeconds = 0.45f;
constexpr float LitFrameAlpha = 0.3f;      // a frame the light has passed
constexpr float ChosenPauseSeconds = 1.0f; // the light rests on the choice before the reveal
constexpr float PulseOneWaySeconds = 0.2f;
constexpr float PulseGrowth = 0.15f; // share of its size the chosen tile grows by
constexpr int Pulses = 2;
constexpr float ClosingPauseSeconds = 0.5f;

} // namespace

BonusByAds::~BonusByAds() {
    ReleaseSlot();
}

void BonusByAds::WhenCreated() {
    current.Take(*this, GetEngine());
    RouletteBonus::current.Take(*this, GetEngine());
}

void BonusByAds::WhenDestroyed() {
    ReleaseSlot();
}

void BonusByAds::ReleaseSlot() noexcept {
    current.Release(*this);
    RouletteBonus::current.Release(*this);
}

void BonusByAds::StartStep() {
    const engine::Ref<BonusByAds> self(*this);
    if (launchButton) {
        launchButton->AddClickListener([self] {
            if (self) self->AdsForRoll();
        });
    }
    onClosedClickAction = [self] {
        if (self) self->CloseSequence();
    };
    if (closeButton) {
        closeButton->AddClickListener([self] {
            if (self && self->onClosedClickAction) self->onClosedClickAction();
        });
    }
}

void BonusByAds::Fields(engine::FieldVisitor& v) {
    v.Field("activeFrames", activeFrames);
    v.Field("particleImages", particleImages);
    v.Field("bonusVariants", bonusVariants);
    v.Field("bonusesWindow", bonusesWindow);
    v.Field("launchButton", launchButton);
    v.Field("closeButton", closeButton);
    v.Field("particlesWin", particlesWin);
}

// ---------------------------------------------------------------- the bonus

BonusType BonusByAds::CurrentBonus() noexcept {
    return current != nullptr ? current->Bonus() : BonusType::none;
}

BonusType BonusByAds::Bonus() const noexcept {
    return static_cast<BonusType>(currentBonusId);
}

void BonusByAds::SetDefaultBonus() noexcept {
    if (current == nullptr) return;
    current->currentBonusId = static_cast<int>(BonusType::none);
    current->alreadyClosed = false;
    current->rolledDuring.Reset();
    current->servedLevel.Reset();
}

WeaponData* BonusByAds::BonusWeapon(engine::Engine& engine) {
    return WeaponOfBonus(engine, CurrentBonus());
}

// A bonus serves one level: the first one to start after the roll (the roll itself happens on
// the finish screen of the level before). When that level stops running, won or lost, the bonus
// goes back to none, before the finish screen could offer the roulette again.
void BonusByAds::FrameStep() {
    if (currentBonusId == static_cast<int>(BonusType::none)) return;
    LevelController* level = LevelController::instance;
    if (servedLevel.IsEmpty()) {
        if (level != nullptr && level != rolledDuring.Get() && level->startGame)
            servedLevel = engine::Ref<LevelController>(level);
        return;
    }
    if (!servedLevel.IsAlive() || !servedLevel->startGame) SetDefaultBonus();
}

// ---------------------------------------------------------------- offers and closing

bool BonusByAds::IsOpen() const {
    return bonusesWindow->ActiveSelf();
}

void BonusByAds::ShowBonusesWindow(std::function<void()> onEndLogic) {
    if (IsOpen()) {
        // One offer at a time: the open one keeps its callback, this one ends at once.
        if (onEndLogic) onEndLogic();
        return;
    }
    onClosedAction = std::move(onEndLogic);
    engine::KeyValueStore& store = GetEngine().Module<engine::Storage>().Store();
    const int tries = store.GetInteger(bonusShowTries, 0);
    const AdsManager* ads = AdsManager::Current();
    if (tries >= SkippedOffers && ads != nullptr && ads->CanShowRewarded()) {
        for (std::size_t j = 0; j < activeFrames.size(); ++j) {
            if (engine::Image* image = FrameImage(j)) image->colour = ClearWhite;
        }
        bonusesWindow->SetActive(true);
        if (launchButton) launchButton->Object().SetActive(true);
        if (closeButton) closeButton->Object().SetActive(true);
        StartRoutine(AnimateWaitRoll());
        return;
    }
    // Stays at the top. The outcome may come at a later frame's start, from a store that writes
    // in the background.
    store.SetIntegerThen(bonusShowTries, SaturatingAdd(tries, 1),
                         [self = engine::Ref<BonusByAds>(*this)](bool written) {
                             if (written || !self) return;
                             self->GetLog().Error(
                                 "BonusByAds: the count of skipped bonus offers was not stored "
                                 "under \"{}\"; the store refused the write (see the line before)",
                                 bonusShowTries);
                             if (SavedGame* save = SavedGame::current) save->CountFailedWrite();
                         });
    CloseSequence();
}

void BonusByAds::CloseSequence() {
    StopAllRoutines();
    bonusesWindow->SetActive(false);
    waiting = false;
    alreadyClosed = true;
    rewardPending = false;
    std::function<void()> end = std::exchange(onClosedAction, nullptr); // once per offer
    if (end) end();
}

// ---------------------------------------------------------------- the advert

void BonusByAds::AdsForRoll() {
    waiting = false;
    StopAllRoutines();
    for (std::size_t j = 0; j < activeFrames.size(); ++j) {
        if (engine::Image* image = FrameImage(j)) image->SetAlpha(0.0f);
    }
    AdsManager* ads = AdsManager::Current();
    if (ads == nullptr) return; // as an advert that is not shown: launch and close still work
    rewardPending = true;
    ads->TryShowRewardedVideo(
        [self = engine::Ref<BonusByAds>(*this)] {
            if (self) self->LaunchRoll();
        },
        "bonus", -1, "", -1, "", false, "");
}

void BonusByAds::LaunchRoll() {
    // A reward that finds the window closed (or already rolling) starts nothing: its offer has
    // ended and its callback has run.
    if (!rewardPending || !IsOpen()) return;
    rewardPending = false;
    if (launchButton) launchButton->Object().SetActive(false);
    if (closeButton) closeButton->Object().SetActive(false);
    if (activeFrames.empty()) {
        GetLog().Error("BonusByAds on {}: the roulette has no frames to roll over; author one "
                       "frame per bonus in activeFrames",
                       Object().Describe());
        CloseSequence();
        return;
    }
    StartRoutine(AnimateRoll());
}

// ---------------------------------------------------------------- animations

engine::Image* BonusByAds::FrameImage(std::size_t frame) const {
    if (frame >= activeFrames.size() || !activeFrames[frame]) return nullptr;
    return activeFrames[frame]->FindBehaviour<engine::Image>();
}

engine::Routine BonusByAds::AnimateActiveFrame(engine::Ref<engine::Image> image, float oneWayTime,
                                               bool freezeOnFull, bool noAlphaAnim) {
    if (!image) co_return;
    image->colour = ClearWhite;
    image->Object().SetActive(true);
    if (noAlphaAnim) {
        image->SetAlpha(1.0f);
        co_await engine::RealSeconds{oneWayTime};
        if (image && !freezeOnFull) image->SetAlpha(LitFrameAlpha);
        co_return;
    }
    const double stepSeconds = static_cast<double>(oneWayTime) / FadeSteps;
    for (int k = 1; k <= FadeSteps; ++k) {
        co_await engine::RealSeconds{stepSeconds};
        if (!image) co_return;
        image->SetAlpha(static_cast<float>(k) / FadeSteps);
    }
    if (freezeOnFull) {
        image->SetAlpha(1.0f);
        co_return;
    }
    for (int k = FadeSteps; k >= 1; --k) {
        co_await engine::RealSeconds{stepSeconds};
        if (!image) co_return;
        image->SetAlpha(static_cast<float>(k) / FadeSteps);
    }
    image->SetAlpha(0.0f);
}

engine::Routine BonusByAds::AnimateWaitRoll() {
    waiting = true;
    while (waiting && !activeFrames.empty()) {
        for (std::size_t j = 0; j < activeFrames.size() && waiting; ++j) {
            StartRoutine(AnimateActiveFrame(engine::Ref<engine::Image>(FrameImage(j)),
                                            IdleGlowSeconds, false, false));
            co_await engine::RealSeconds{2.0 * IdleGlowSeconds};
        }
    }
}

int BonusByAds::ChooseBonus() {
    const int frames = static_cast<int>(activeFrames.size());
    const auto recentLimit = static_cast<std::size_t>(frames - 1);
    // At most N - 1 recent results, so at least one bonus is always free to draw.
    while (lastBonuses.size() > recentLimit)
        lastBonuses.erase(lastBonuses.begin());
    engine::Random& random = GetEngine().GetRandom();
    int id = 0;
    do {
        id = random.Range(0, frames);
    } while (std::ranges::find(lastBonuses, static_cast<BonusType>(id + 1)) != lastBonuses.end());
    currentBonusId = id + 1;
    lastBonuses.push_back(static_cast<BonusType>(currentBonusId));
    while (lastBonuses.size() > recentLimit)
        lastBonuses.erase(lastBonuses.begin());
    rolledDuring = engine::Ref<LevelController>(LevelController::instance);
    servedLevel.Reset();
    return id;
}

// The light runs four laps, each step longer than the last (in proportion to its number, the
// last lap stopping on the chosen frame), then the choice is revealed and pulses twice.
engine::Routine BonusByAds::AnimateRoll() {
    const int frames = static_cast<int>(activeFrames.size());
    const int id = ChooseBonus(); // CurrentBonus changes before any animation

    for (int lap = 0; lap < RollLaps; ++lap) {
        const bool lastLap = lap == RollLaps - 1;
        for (int j = 0; j < (lastLap ? id + 1 : frames); ++j) {
            const int stepNumber = frames * lap + j + 1;
            const float seconds = RollSlowestStepSeconds * static_cast<float>(stepNumber) /
                                  static_cast<float>(RollLaps * frames);
            const bool finalStep = lastLap && j == id;
            GetEngine().Module<engine::AudioModule>().PlayNamed(finalStep ? "rouletteStop"
                                                                          : "rouletteTick");
            StartRoutine(AnimateActiveFrame(
                engine::Ref<engine::Image>(FrameImage(static_cast<std::size_t>(j))), seconds,
                finalStep, true));
            if (!finalStep) co_await engine::RealSeconds{seconds};
        }
    }
    co_await engine::RealSeconds{ChosenPauseSeconds};

    // Reveal.
    const auto chosen = static_cast<std::size_t>(id);
    if (chosen < particleImages.size() && particleImages[chosen])
        particleImages[chosen]->SetActive(true);
    for (std::size_t k = 0; k < bonusVariants.size(); ++k) {
        if (k != chosen && bonusVariants[k]) bonusVariants[k]->HideContent();
    }
    for (const auto& particles : particlesWin) {
        if (particles) particles->Play();
    }
    engine::Ref<engine::SceneObject> target;
    if (activeFrames[chosen])
        target = engine::Ref<engine::SceneObject>(activeFrames[chosen]->Parent());

    const double pulseStep = static_cast<double>(PulseOneWaySeconds) / FadeSteps;
    const auto setPulse = [&target](int k) {
        if (target)
            target->SetLocalScale(
                engine::Vec3(1.0f + PulseGrowth * static_cast<float>(k) / FadeSteps));
    };
    for (int pulse = 0; pulse < Pulses; ++pulse) {
        for (int k = 1; k <= FadeSteps; ++k) {
            co_await engine::RealSeconds{pulseStep};
            setPulse(k);
        }
        for (int k = FadeSteps; k >= 1; --k) {
            co_await engine::RealSeconds{pulseStep};
            setPulse(k);
        }
    }
    co_await engine::RealSeconds{ClosingPauseSeconds};

    // Finish: the hand takes the bonus's weapon; the window goes back to how it was authored.
    if (Player::Current != nullptr) Player::Current->UpdateWeaponInHands();
    for (std::size_t j = 0; j < activeFrames.size(); ++j) {
        if (activeFrames[j]) activeFrames[j]->SetLocalScale(engine::Vec3(1.0f));
        if (engine::Image* image = FrameImage(j)) image->colour = ClearWhite;
    }
    // The won tile keeps the pulse's last scale, 1.005: only the frames go back to 1.
    alreadyClosed = true;
    for (const auto& glow : particleImages) {
        if (glow) glow->SetActive(false);
    }
    for (const auto& tile : bonusVariants) {
        if (tile) tile->UnhideContent();
    }
    bonusesWindow->SetActive(false);
    waiting = false;
    // Last, so that what it starts finds the window closed.
    std::function<void()> end = std::exchange(onClosedAction, nullptr);
    if (end) end();
}

} // namespace game
