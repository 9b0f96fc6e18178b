// The second-chance window: countdown, decline, the advert and the rescue.
#include "game/ads/second_chance.h"

#include "engine/ui/canvas_group.h"
#include "game/ads/ads_manager.h"
#include "game/characters/human.h"
#include "game/level/level_controller.h"

#include <cmath>
#include <string>
#include <utility>

namespace game {

SecondChance::~SecondChance() {
    ReleaseSlot();
}

void SecondChance::WhenCreated() {
    current.Take(*this, GetEngine());
    SecondChanceOffer::current.Take(*this, GetEngine());
}

void SecondChance::StartStep() {
    if (closeButton) {
        closeButton->AddClickListener([self = engine::Ref<SecondChance>(*this)] {
            if (self) self->FailChance();
        });
    }
    if (continueButton) {
        continueButton->AddClickListener([self = engine::Ref<SecondChance>(*this)] {
            if (self) self->RestoreGame();
        });
    }
}

void SecondChance::WhenDestroyed() {
    ReleaseSlot();
}

void SecondChance::ReleaseSlot() noexcept {
    current.Release(*this);
    SecondChanceOffer::current.Release(*this);
}

void SecondChance::Fields(engine::FieldVisitor& v) {
    v.Field("secondChanceObj", secondChanceObj);
    v.Field("failedObj", failedObj);
    v.Field("loseParentWindow", loseParentWindow);
    v.Field("counterText", counterText);
    v.Field("roundImage", roundImage);
    v.Field("closeButton", closeButton);
    v.Field("continueButton", continueButton);
}

// ---------------------------------------------------------------- start positions

void SecondChance::SaveHumanPoses() {
    // A new level: a window the last level left open (on its failed panel, or counting when that
    // level was unloaded) would swallow this level's first fatal hit.
    CloseWindow();
    if (LevelController::instance == nullptr) {
        humanInfos.clear();
        return;
    }
    SaveHumanPoses(LevelController::instance->HumansOnLevel());
}

void SecondChance::SaveHumanPoses(const std::vector<Human*>& humans) {
    humanInfos.clear();
    for (Human* human : humans) {
        if (human == nullptr) continue;
        humanInfos.push_back({engine::Ref<Human>(*human), human->Object().Position()});
    }
}

// ---------------------------------------------------------------- the window

bool SecondChance::IsOpen() const {
    return loseParentWindow->ActiveSelf();
}

bool SecondChance::IsCounting() const {
    return state == WindowState::Counting && IsRoutineRunning(timerRoutine);
}

void SecondChance::ShowSecondChanceWindow(std::function<void()> onFail,
                                          std::function<void()> onSuccess) {
    if (IsOpen()) return; // one fatal hit at a time: a second one in the same moment is dropped
    onSuccessAction = std::move(onSuccess);
    onFailAction = std::move(onFail);
    roundImage->SetFillAmount(1.0f);
    loseParentWindow->SetActive(true);
    if (auto* group = loseParentWindow->FindBehaviour<engine::CanvasGroup>()) group->alpha = 1.0f;
    failedObj->SetActive(false);
    secondChanceObj->SetActive(true);
    levelOfHit = engine::Ref<LevelController>(LevelController::instance);
    leftSeconds = CountdownSeconds;
    totalSeconds = CountdownSeconds;
    StartCountdown();
}

void SecondChance::StartCountdown() {
    state = WindowState::Counting;
    timerRoutine = StartRoutine(BackCounter(levelOfHit));
}

void SecondChance::ResumeCountdown() {
    if (state != WindowState::WaitingForReward) return; // declined or closed meanwhile
    StartCountdown();
}

void SecondChance::CloseWindow() {
    StopCountdown();
    onSuccessAction = nullptr;
    onFailAction = nullptr;
    state = WindowState::Closed;
    if (loseParentWindow) loseParentWindow->SetActive(false);
}

void SecondChance::StopCountdown() {
    if (timerRoutine.IsSet()) StopRoutine(timerRoutine);
    timerRoutine = {};
}

// The time scale is 0 while the window is open, so the countdown runs on real time. Each step
// takes off the real time that actually passed: a wait lasts until a frame at least `step` later,
// so at 60 frames a second a step of 0.02 s takes two frames, and counting steps instead would
// stretch the five seconds to more than eight.
engine::Routine SecondChance::BackCounter(engine::Ref<LevelController> level) {
    const float step = GetTime().FixedStep();
    const auto levelStillHere = [&level] {
        return level.IsAlive() && LevelController::instance == level.Get();
    };
    for (;;) {
        if (!levelStillHere()) co_return; // the level went: end quietly, nothing runs
        // Whole seconds, halves to the even neighbour (the default rounding mode).
        counterText->SetText(std::to_string(static_cast<long>(std::lrint(leftSeconds))));
        roundImage->SetFillAmount(leftSeconds / totalSeconds);
        const double stepStarted = GetTime().RealTime();
        co_await engine::RealSeconds{step};
        leftSeconds -= static_cast<float>(GetTime().RealTime() - stepStarted);
        if (!(leftSeconds > 0.0f)) break;
    }
    timerRoutine = {}; // this routine is ending: FailChance must not stop it from inside
    if (levelStillHere()) FailChance();
}

void SecondChance::FailChance() {
    if (state != WindowState::Counting && state != WindowState::WaitingForReward) return;
    StopCountdown();
    state = WindowState::Failed;
    onSuccessAction = nullptr;
    std::function<void()> fail = std::exchange(onFailAction, nullptr);
    if (fail) fail();
    failedObj->SetActive(true);
    secondChanceObj->SetActive(false);
}

// ---------------------------------------------------------------- the advert

void SecondChance::RestoreGame() {
    // Only while the chance is on offer: after a decline the fail callback has already run.
    if (state != WindowState::Counting && state != WindowState::WaitingForReward) return;
    AdsManager* ads = AdsManager::Current();
    if (ads == nullptr || !ads->CanShowRewarded()) return; // the countdown goes on
    StopCountdown();
    state = WindowState::WaitingForReward;
    const engine::Ref<SecondChance> self(*this);
    ads->TryShowRewardedVideo(
        [self] {
            if (self) self->RestoreFromAds();
        },
        "", -1, "", -1, "", false, "",
        [self] {
            if (self) self->ResumeCountdown();
        });
}

void SecondChance::RestoreFromAds() {
    if (state != WindowState::WaitingForReward) return; // declined or closed meanwhile
    state = WindowState::Closed;
    loseParentWindow->SetActive(false);
    for (const HumanInfo& info : humanInfos) {
        Human* human = info.humanLink.Get();
        if (human != nullptr && human->alive) human->Object().SetPosition(info.startPos);
    }
    onFailAction = nullptr;
    std::function<void()> success = std::exchange(onSuccessAction, nullptr);
    if (success) success();
}

} // namespace game
