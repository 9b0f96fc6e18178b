// The second-chance window: countdown, decline, the advert and the rescue.
#include "game/ads/second_chance.h"

#include "engine/physics/collider.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_module.h"
#include "game/ads/ads_manager.h"
#include "game/characters/human.h"
#include "game/level/gameplay_camera.h"
#include "game/level/level_controller.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
    v.Field("causeText", causeText);
    v.Field("struckMarker", struckMarker);
    v.Field("ringParts", ringParts);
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

void SecondChance::ShowSecondChanceWindowFor(const FatalHit& struck, std::function<void()> onFail,
                                             std::function<void()> onSuccess) {
    if (IsOpen()) return; // the window stays with the hit it opened for
    hit = struck;
    ShowSecondChanceWindow(std::move(onFail), std::move(onSuccess));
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
    if (causeText) {
        causeText->SetText(!hit.character ? "" : hit.playerStruck ? "YOU GOT HIT" : "HOSTAGE HIT");
    }
    ringSpot = 0;
    PlaceCauseWidgets();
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
    hit = {};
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
        PlaceCauseWidgets();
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
    hit = {};
    loseParentWindow->SetActive(false);
    for (const HumanInfo& info : humanInfos) {
        Human* human = info.humanLink.Get();
        if (human != nullptr && human->alive) human->Object().SetPosition(info.startPos);
    }
    onFailAction = nullptr;
    std::function<void()> success = std::exchange(onSuccessAction, nullptr);
    if (success) success();
}

// ---------------------------------------------------------------- the cause on screen

namespace {

/// The countdown ring's places, tried in order: where it was authored, then smaller at either
/// side, then low on the right (over the floor), and lower still, and low on the left (where
/// the player's own figure stands, so last). Offsets are reference pixels from the authored place.
struct RingSpot {
    engine::Vec2 shift;
    float scale;
};
constexpr RingSpot RingSpots[] = {{{0.0f, 0.0f}, 1.0f},       {{265.0f, 0.0f}, 0.7f},
                                  {{-265.0f, 0.0f}, 0.7f},    {{300.0f, -330.0f}, 0.6f},
                                  {{310.0f, -460.0f}, 0.55f}, {{-300.0f, -330.0f}, 0.6f},
                                  {{-310.0f, -460.0f}, 0.55f}};

/// The cause's label keeps above this share of the screen's height: the continue and decline
/// controls are below.
constexpr float CauseLowestShare = 0.42f;

float OverlapArea(const engine::UiRect& a, const engine::UiRect& b) {
    const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

} // namespace

engine::UiRect SecondChance::StruckRect() const {
    const engine::SceneObject* character = hit.character.Get();
    const engine::Camera* camera = GameplayCamera::main();
    if (character == nullptr || camera == nullptr) return {};
    // The character's own place and every body part with a collider: a fallen ragdoll's bones
    // are where the picture is, not its root.
    std::vector<engine::Vec3> points{character->Position(),
                                     character->Position() + engine::Vec3(0.0f, 1.8f, 0.0f)};
    for (const engine::Collider* part : character->FindBehavioursInChildren<engine::Collider>())
        points.push_back(part->Object().Position());
    engine::UiRect box{engine::Vec2(1e30f), engine::Vec2(-1e30f)};
    for (const engine::Vec3& point : points) {
        const engine::Vec3 onScreen = camera->WorldToScreenPoint(point);
        if (onScreen.z <= 0.0f) continue; // behind the camera: says nothing
        box.min = glm::min(box.min, engine::Vec2(onScreen.x, onScreen.y));
        box.max = glm::max(box.max, engine::Vec2(onScreen.x, onScreen.y));
    }
    if (box.min.x > box.max.x) return {};
    const engine::Vec2 margin = box.Size() * 0.12f + engine::Vec2(10.0f);
    return {box.min - margin, box.max + margin};
}

void SecondChance::PlaceCauseWidgets() {
    if (ringHome.size() != ringParts.size()) {
        ringHome.clear();
        for (const auto& part : ringParts)
            ringHome.push_back(part ? Placement{part->offset, part->size} : Placement{});
    }
    const engine::UiRect struck = StruckRect();
    const bool seen = struck.Size().x > 0.0f;
    const engine::Vec2 screen = GetEngine().Module<engine::UiModule>().ScreenSize();
    const engine::Canvas* canvas = struckMarker ? struckMarker->FindCanvas() : nullptr;
    const float scale = canvas ? canvas->ScaleFor(screen) : 1.0f;
    const float perPixel = scale > 0.0f ? 1.0f / scale : 1.0f;
    if (struckMarker) {
        struckMarker->Object().SetActive(seen);
        if (seen) {
            // Pinned to the screen's bottom-left corner: its offset is the struck box's centre,
            // its size a circle round the box, in reference pixels.
            struckMarker->anchorMin = struckMarker->anchorMax = engine::Vec2(0.0f);
            struckMarker->pivot = engine::Vec2(0.5f);
            struckMarker->offset = struck.Centre() * perPixel;
            const engine::Vec2 size = struck.Size();
            struckMarker->size = engine::Vec2(std::max(size.x, size.y) * perPixel);
        }
    }
    // The cause reads as a label on the character: just under its ring, or just over it where
    // the controls at the bottom of the window would cover it.
    engine::UiRect cause{};
    if (causeText && seen) {
        if (auto* layout = causeText->Object().FindBehaviour<engine::RectLayout>()) {
            const engine::Vec2 half = layout->size * 0.5f;
            const float ring = std::max(struck.Size().x, struck.Size().y) * 0.5f * perPixel;
            const engine::Vec2 centre = struck.Centre() * perPixel;
            const engine::Vec2 room = screen * perPixel;
            constexpr float gap = 8.0f; // reference pixels between the ring and its label
            float y = centre.y - ring - gap - half.y;
            if (y - half.y < room.y * CauseLowestShare) y = centre.y + ring + gap + half.y;
            layout->anchorMin = layout->anchorMax = engine::Vec2(0.0f);
            layout->pivot = engine::Vec2(0.5f);
            layout->offset = engine::Vec2(std::clamp(centre.x, half.x, room.x - half.x),
                                          std::min(y, room.y - half.y));
            cause = layout->ScreenRect();
        }
    }
    if (ringParts.empty()) return;
    auto place = [this](const RingSpot& spot) {
        for (std::size_t i = 0; i < ringParts.size(); ++i) {
            if (!ringParts[i]) continue;
            ringParts[i]->offset = ringHome[i].offset + spot.shift;
            ringParts[i]->size = ringHome[i].size * spot.scale;
        }
    };
    // Nor may it cover the window's own controls.
    std::vector<engine::UiRect> keepClear{struck, cause};
    for (const engine::Button* control : {continueButton.Get(), closeButton.Get()}) {
        if (control) keepClear.push_back(engine::ScreenRectOf(control->Object()));
    }
    auto covered = [this, &keepClear] {
        float area = 0.0f;
        for (const auto& part : ringParts) {
            if (!part) continue;
            const engine::UiRect rect = part->ScreenRect();
            float sum = 0.0f;
            for (const engine::UiRect& other : keepClear)
                sum += OverlapArea(rect, other);
            area = std::max(area, sum);
        }
        return area;
    };
    const int spots = static_cast<int>(std::size(RingSpots));
    place(RingSpots[std::clamp(ringSpot, 0, spots - 1)]);
    if (!seen || covered() <= 0.0f) return; // where it is, it covers nothing: it stays
    // Moved only when the character comes under it: the first place clear of it and of its
    // label, else the one that covers least.
    int best = 0;
    float least = 1e30f;
    for (int i = 0; i < spots; ++i) {
        place(RingSpots[i]);
        const float area = covered();
        if (area < least) {
            least = area;
            best = i;
        }
        if (area <= 0.0f) break;
    }
    ringSpot = best;
    place(RingSpots[best]);
}

} // namespace game
