// The presentation clock and the effects' state; the view draws them.
#include "engine/render_data/presentation.h"

#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

Presentation::Presentation(Engine& engine, PresentationDef def) : engine(engine), def(def) {}

// Disabling ends every running effect at once: the hold ends now, and a negative slowUntil stands
// for no slow motion. The clock itself is not reset.
void Presentation::SetEnabled(bool value) noexcept {
    enabled = value;
    if (enabled) return;
    stopUntil = now;
    slowUntil = -1.0;
    shake = 0.0f;
    flashes.clear();
    windUps.clear();
    texts.clear();
    trails.clear();
}

// ---------------------------------------------------------------- the clock

float Presentation::Pace(float realSeconds) noexcept {
    // Tells Render that the clock has already moved this frame; otherwise it would advance twice.
    paced = true;
    const double start = now;
    Advance(std::max(0.0f, realSeconds));
    // While disabled the clock still runs, but the frame's time is returned unscaled.
    if (!enabled) return realSeconds;
    // The part of the frame after any hold runs at the rate of its middle.
    const double from = std::max(start, stopUntil);
    // The time left once the hold is over: a 0.016 s frame whose hold ends 0.006 s in runs for
    // 0.010 s. A hold reaching past the frame makes this negative, and the game gets no time.
    const double running = now - from;
    if (running <= 0.0) return 0.0f;
    const double middle = from + running * 0.5;
    double rate = 1.0;
    if (middle < slowUntil) {
        rate = slowRate;
    } else if (middle < slowUntil + def.slowMotionEaseSeconds) {
        // Climbs linearly back to full speed: from a rate of 0.2, halfway through the ease gives
        // 0.6. An ease of zero seconds never gets here, so the division is sound.
        rate = slowRate + (1.0 - slowRate) * (middle - slowUntil) / def.slowMotionEaseSeconds;
    }
    return static_cast<float>(running * rate);
}

void Presentation::HitStop(float seconds) noexcept {
    // Written as a negated comparison so that NaN is turned away along with zero and negatives.
    if (!enabled || !(seconds > 0.0f)) return;
    ++reports;
    // Holds overlap instead of adding up: the one that ends last decides.
    stopUntil = std::max(stopUntil, now + seconds);
}

void Presentation::SlowMotion(float rate, float seconds) noexcept {
    if (!enabled || !(seconds > 0.0f)) return;
    ++reports;
    // The floor of 0.05 keeps the game creeping forward; only a hold stops it fully.
    slowRate = std::clamp(rate, 0.05f, 1.0f);
    // A hold asked for by the same kill comes first; the slow motion follows it.
    slowUntil = std::max(now, stopUntil) + seconds;
}

float Presentation::GameRate() const noexcept {
    // Follows the same order as Pace, hold first, then slow motion, then ease, but for the present
    // instant instead of a frame's middle.
    if (now < stopUntil) return 0.0f;
    if (now < slowUntil) return slowRate;
    if (now < slowUntil + def.slowMotionEaseSeconds) {
        return slowRate + (1.0f - slowRate) *
                              static_cast<float>((now - slowUntil) / def.slowMotionEaseSeconds);
    }
    return 1.0f;
}

float Presentation::SlowMotionShare() const noexcept {
    // A slow rate of 1 would make the division below 0 / 0. A hold also reports no slow motion,
    // although the game rate is then 0.
    if (slowRate >= 1.0f || now < stopUntil || slowUntil < 0.0) return 0.0f;
    const float rate = GameRate();
    // Full slow motion gives 1 and normal speed 0: with a slow rate of 0.2, a current rate of 0.6
    // gives 0.5.
    return std::clamp((1.0f - rate) / (1.0f - slowRate), 0.0f, 1.0f);
}

// ---------------------------------------------------------------- the camera

void Presentation::Shake(float strength) noexcept {
    if (!enabled || !(strength > 0.0f)) return;
    ++reports;
    // Jolts add up but stop at 1, so many hits in one moment can't exceed the full amplitude.
    shake = std::min(1.0f, shake + strength);
    constexpr float turn = 6.2831853f;
    shakePhase = Vec3(chance.Range(0.0f, turn), chance.Range(0.0f, turn), 0.0f);
}

Vec3 Presentation::ShakeOffset() const noexcept {
    if (shake <= 0.0f) return Vec3(0.0f);
    // The strength falls in Advance with the clock, which also runs during a hold, so the shake
    // goes on while the game stands still.
    const float amplitude = def.shakeOffsetUnits * shake;
    const float t = static_cast<float>(now) * def.shakeWobblesPerSecond * 6.2831853f;
    // Two unrelated wobbles per axis: a jolt that never settles into a sway.
    const float x = 0.65f * std::sin(t + shakePhase.x) + 0.35f * std::sin(1.73f * t + shakePhase.y);
    // The weights 0.65 and 0.35 add up to 1, which is what bounds each axis; changing them would
    // change the limit relied on below.
    const float y = 0.65f * std::sin(1.21f * t + shakePhase.y) + 0.35f * std::sin(2.1f * t);
    // Each wobble stays within ±1 on its axis: ÷√2 keeps the offset within the amplitude.
    return {amplitude * 0.70710678f * x, amplitude * 0.70710678f * y, 0.0f};
}

// ---------------------------------------------------------------- looks on characters

void Presentation::Flash(SceneObject& object) {
    if (!enabled) return;
    ++reports;
    // The zero radius marks a flash tied to an object, which FlashAtPoint skips. Repeated flashes
    // each get an entry, and the strongest one shows.
    flashes.push_back({Ref<SceneObject>(object), Vec3(0.0f), 0.0f, now + def.flashSeconds});
}

void Presentation::FlashAt(const Vec3& centre, float radius) {
    if (!enabled) return;
    ++reports;
    // With no object set, LookOf never matches this entry; only points within the radius see it.
    flashes.push_back({Ref<SceneObject>(), centre, radius, now + def.flashSeconds});
}

void Presentation::WindUp(SceneObject& body, SceneObject* arm, float share) {
    if (!enabled) return;
    ++reports;
    share = std::clamp(share, 0.0f, 1.0f);
    // One entry per body: the caller reports again as the wind-up grows, and each report renews
    // `seen`. When reports cease, WindUpFade lets the look fade by itself.
    for (WindUpEntry& entry : windUps) {
        if (entry.body.Get() == &body) {
            entry.share = share;
            entry.seen = now;
            entry.arm = Ref<SceneObject>(arm);
            return;
        }
    }
    windUps.push_back({Ref<SceneObject>(body), Ref<SceneObject>(arm), share, now});
}

float Presentation::FlashShare(double until) const noexcept {
    const double left = until - now;
    // Past this point `left` is positive, which needs a flash length above zero, so the division
    // holds. With 0.2 s flashes, 0.05 s left gives 0.5.
    if (left <= 0.0) return 0.0f;
    // Full white for the first half, then fading out.
    return std::min(1.0f, static_cast<float>(2.0 * left / def.flashSeconds));
}

float Presentation::WindUpFade(const WindUpEntry& entry) const noexcept {
    const double since = now - entry.seen;
    // Holds full strength for one hold time, then fades over another of the same length: with 0.1
    // s, the fade is 0.5 at 0.15 s and 0 at 0.2 s.
    if (since <= def.windUpHoldSeconds) return 1.0f;
    return std::max(
        0.0f, 1.0f - static_cast<float>((since - def.windUpHoldSeconds) / def.windUpHoldSeconds));
}

ObjectLook Presentation::LookOf(const SceneObject& object) const {
    ObjectLook look;
    if (flashes.empty() && windUps.empty()) return look;
    float white = 0.0f, red = 0.0f;
    // Walks up through the parents, so a flash or wind-up on a character also colours its child
    // parts. The strongest of each kind counts, not the sum.
    for (const SceneObject* at = &object; at != nullptr; at = at->Parent()) {
        for (const FlashEntry& flash : flashes) {
            if (flash.object.Get() == at) white = std::max(white, FlashShare(flash.until));
        }
        for (const WindUpEntry& entry : windUps) {
            if (entry.body.Get() == at) red = std::max(red, entry.share * WindUpFade(entry));
        }
    }
    white *= 0.9f;
    red *= 0.6f; // a tint that grows, never a solid red figure
    // Also keeps the division below from being 0 / 0.
    if (white <= 0.0f && red <= 0.0f) return look;
    // White wins while a flash is fresh (a winding-up enemy struck down flashes white).
    const float w = std::min(1.0f, 2.0f * white / (white + red));
    // White at least as strong as red gives w = 1 and a pure white overlay. White 0.3 against red
    // 0.6 gives w = 0.67, a pale red with alpha 0.6.
    look.overlay = Colour{1.0f, 0.12f + 0.88f * w, 0.08f + 0.92f * w, std::max(white, red)};
    return look;
}

float Presentation::FlashAtPoint(const Vec3& point) const noexcept {
    float white = 0.0f;
    for (const FlashEntry& flash : flashes) {
        if (flash.radius <= 0.0f) continue;
        const Vec3 d = point - flash.centre;
        // Squared lengths are compared, which spares the square root; a point exactly on the edge
        // is inside.
        if (glm::dot(d, d) <= flash.radius * flash.radius)
            white = std::max(white, FlashShare(flash.until));
    }
    return white;
}

Quat Presentation::RaiseOf(const SceneObject& object) const {
    for (const WindUpEntry& entry : windUps) {
        // Only the arm itself matches, not its children, and the first matching entry decides.
        if (entry.arm.Get() != &object) continue;
        // Forward and up about the arm's own side axis; eased so the arm lifts early and then
        // hangs, cocked, until the blow.
        const float share = entry.share * WindUpFade(entry);
        // A share of 0.5 already lifts 0.75 of the way, which is 112.5 of the 150 degrees.
        const float lifted = 1.0f - (1.0f - share) * (1.0f - share);
        return EulerDegrees(Vec3(-150.0f * lifted, 0.0f, 0.0f));
    }
    return IdentityRotation;
}

float Presentation::Threat() const noexcept {
    float threat = 0.0f;
    for (const WindUpEntry& entry : windUps) {
        // A body that is gone stays listed until Forget runs, so it must not count as a threat
        // before then.
        if (entry.body.Get() == nullptr) continue;
        threat = std::max(threat, entry.share * WindUpFade(entry));
    }
    return threat;
}

// ---------------------------------------------------------------- texts and trails

void Presentation::FloatText(const Vec3& position, std::string text) {
    if (!enabled) return;
    ++reports;
    texts.push_back({position, std::move(text), now});
}

float Presentation::AgeOf(const FloatingText& text) const noexcept {
    // Runs from 0 when the text appears to 1 when its time is up, the value at which Forget
    // removes it.
    return std::clamp(static_cast<float>((now - text.born) / def.textSeconds), 0.0f, 1.0f);
}

void Presentation::Trail(SceneObject& object, const Vec3& position) {
    if (!enabled) return;
    ++reports;
    for (TrailEntry& entry : trails) {
        if (entry.object.Get() == &object) {
            // Points are appended, so a trail runs from its oldest point to its newest.
            entry.points.push_back({position, now});
            return;
        }
    }
    trails.push_back({Ref<SceneObject>(object), {{position, now}}});
}

float Presentation::AgeOf(const TrailPoint& point) const noexcept {
    return std::clamp(static_cast<float>((now - point.at) / def.trailSeconds), 0.0f, 1.0f);
}

// ---------------------------------------------------------------- the frame

void Presentation::Render() {
    // Advances the clock itself when Pace wasn't called since the last Render, using unscaled time
    // so the effects don't slow with the game.
    if (!paced) Advance(engine.GetTime().UnscaledDeltaTime());
    paced = false;
    // Entries are dropped after the clock has moved, so those that ran out in this frame go too.
    Forget();
}

void Presentation::Advance(double seconds) {
    now += seconds;
    shake = std::max(0.0f, shake - def.shakeDecayPerSecond * static_cast<float>(seconds));
}

void Presentation::Forget() {
    std::erase_if(flashes, [this](const FlashEntry& f) { return f.until <= now; });
    std::erase_if(windUps, [this](const WindUpEntry& w) {
        return w.body.Get() == nullptr || WindUpFade(w) <= 0.0f;
    });
    std::erase_if(texts, [this](const FloatingText& t) { return AgeOf(t) >= 1.0f; });
    for (TrailEntry& entry : trails) {
        std::erase_if(entry.points, [this](const TrailPoint& p) { return AgeOf(p) >= 1.0f; });
    }
    // Comes after the points are aged out. A trail goes when its last point does, not when its
    // object does, so the trail of a vanished object still fades to its end.
    std::erase_if(trails, [](const TrailEntry& t) { return t.points.empty(); });
}

} // namespace engine
