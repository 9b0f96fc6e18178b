// The screens' small movements, on real time.
#include "game/ui/screen_motion.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"
#include "game/ui/number_format.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

// Animates four kinds of widget, each with its own clock fed by unscaled frame time. The tapping
// hint and the turning icon loop while they run; they keep their authored look once and derive
// each frame from it, so changes never pile up. The confetti and the counting label idle until
// Play or CountUp resets their elapsed time, and stop by themselves when it runs out. Smooth
// shapes the hint's movements and the confetti's fade.
constexpr float Tau = 6.2831853f;

/// 0 at a, 1 at b, eased in and out between.
float Smooth(float a, float b, float x) {
    // The clamp holds the ends flat outside a..b, and a must differ from b. From 0.1 to 0.4, an x
    // of 0.175 gives t = 0.25 and a result of about 0.16.
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

// ---------------------------------------------------------------- TapHint

void TapHint::FrameStep() {
    // Taken once, before the first change below. Reading these values again later would take an
    // already moved finger or a faded ring as the authored state.
    if (!homeKept) {
        if (finger) {
            fingerHome = finger->offset;
            fingerSize = finger->size;
        }
        if (ripple) {
            if (auto* layout = ripple->Object().FindBehaviour<engine::RectLayout>())
                rippleSize = layout->size;
            rippleAlpha = ripple->colour.a;
        }
        homeKept = true;
    }
    // The floor of 0.1 s prevents a division by zero, and fmod carries the remainder into the next
    // tap so the rhythm does not slip.
    phase = std::fmod(phase + GetTime().UnscaledDeltaTime() / std::max(0.1f, period), 1.0f);
    // The finger comes down over the first 40% of the tap, rests, and lifts again.
    const float press = Smooth(0.1f, 0.4f, phase) * (1.0f - Smooth(0.55f, 0.85f, phase));
    // From phase 0.4 to 0.55 press is 1: the finger sits 22 lower and a tenth smaller than at
    // home.
    if (finger) {
        finger->offset = fingerHome + engine::Vec2(0.0f, -22.0f * press);
        finger->size = fingerSize * (1.0f - 0.1f * press);
    }
    if (ripple) {
        // The ring stays hidden until the touch at 0.4. At phase 0.7 spread is 0.5, giving 0.8 of
        // the authored size and half the alpha; it ends at 1.3 times the size, fully faded.
        const float spread = Smooth(0.4f, 1.0f, phase);
        if (auto* layout = ripple->Object().FindBehaviour<engine::RectLayout>())
            layout->size = rippleSize * (0.3f + 1.0f * spread);
        ripple->SetAlpha(phase < 0.4f ? 0.0f : rippleAlpha * (1.0f - spread));
    }
}

void TapHint::Fields(engine::FieldVisitor& v) {
    v.Field("finger", finger);
    v.Field("ripple", ripple);
    v.Field("period", period);
}

// ---------------------------------------------------------------- TurningIcon

void TurningIcon::KeepHome() {
    // Called from both enabling and stepping, whichever comes first. Without this guard a later
    // call could store a squeezed width or a tinted colour as home.
    if (homeKept) return;
    if (auto* layout = Object().FindBehaviour<engine::RectLayout>()) homeSize = layout->size;
    if (auto* image = Object().FindBehaviour<engine::Image>()) homeColour = image->colour;
    homeKept = true;
}

void TurningIcon::WhenEnabled() {
    KeepHome();
    turn = 0.0f;
}

void TurningIcon::WhenDisabled() {
    // Left as authored, so that whatever reads the widget while it is hidden sees its own size.
    if (!homeKept) return;
    if (auto* layout = Object().FindBehaviour<engine::RectLayout>()) layout->size = homeSize;
    if (auto* image = Object().FindBehaviour<engine::Image>()) image->colour = homeColour;
}

void TurningIcon::FrameStep() {
    KeepHome();
    turn = std::fmod(turn + GetTime().UnscaledDeltaTime() * turnsPerSecond, 1.0f);
    // The sign tells front from back and the magnitude gives the width: a quarter turn is edge-on,
    // half a turn is full width with the back showing.
    const float c = std::cos(turn * Tau);
    // Never quite edge-on, so the icon does not vanish for a frame.
    share = std::max(0.06f, std::abs(c));
    if (auto* layout = Object().FindBehaviour<engine::RectLayout>())
        layout->size = engine::Vec2(homeSize.x * share, homeSize.y);
    if (auto* image = Object().FindBehaviour<engine::Image>()) {
        // Starts from the kept colour each frame, so the tint is not multiplied in again and
        // again. Alpha is left as authored.
        engine::Colour shown = homeColour;
        if (c < 0.0f) {
            shown.r *= backTint.r;
            shown.g *= backTint.g;
            shown.b *= backTint.b;
        }
        image->colour = shown;
    }
}

void TurningIcon::Fields(engine::FieldVisitor& v) {
    v.Field("turnsPerSecond", turnsPerSecond);
    v.Field("backTint", backTint);
}

// ---------------------------------------------------------------- ConfettiBurst

void ConfettiBurst::MakePieces() {
    // Seeded when the pieces are made and not at each Play, so later bursts differ from the first
    // while the whole sequence stays repeatable.
    chance.seed(static_cast<std::uint32_t>(seed));
    engine::Engine& engine = GetEngine();
    for (int i = 0; i < pieces; ++i) {
        engine::SceneObject& piece = engine.CreateObject("Piece", &Object());
        auto& layout = piece.AddBehaviour<engine::RectLayout>();
        layout.anchorMin = layout.anchorMax = engine::Vec2(0.5f);
        auto& image = piece.AddBehaviour<engine::Image>();
        image.catchesPointer = false;
        // Pieces 0, 5, 10 and so on are stars, 18 of the default 90.
        image.shape = i % 5 == 0 ? engine::UiShape::Star : engine::UiShape::Rectangle;
        if (!colours.empty()) image.colour = colours[static_cast<std::size_t>(i) % colours.size()];
        piece.SetActive(false);
        made.push_back(
            {engine::Ref<engine::RectLayout>(layout), engine::Ref<engine::Image>(image)});
    }
}

void ConfettiBurst::Play() {
    // Pieces are reused, so changing their number or colours after the first burst has no effect.
    if (made.empty()) MakePieces();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (Piece& piece : made) {
        // Upward and outward, a fan about straight up, each at its own speed.
        const float angle = (unit(chance) - 0.5f) * 2.2f;
        // Between 0.45 and 1.1 times speed, 675 to 1650 by default. The angle above stays within
        // 1.1 radians of straight up.
        const float launch = speed * (0.45f + 0.65f * unit(chance));
        piece.position = engine::Vec2((unit(chance) - 0.5f) * 120.0f, 0.0f);
        piece.velocity = engine::Vec2(std::sin(angle), std::cos(angle)) * launch;
        const bool star = piece.image && piece.image->shape == engine::UiShape::Star;
        piece.size = star
                         ? engine::Vec2(34.0f + 16.0f * unit(chance))
                         : engine::Vec2(16.0f + 12.0f * unit(chance), 30.0f + 16.0f * unit(chance));
        piece.flutter = unit(chance) * Tau;
        piece.flutterSpeed = 6.0f + 8.0f * unit(chance);
        if (piece.layout) piece.layout->Object().SetActive(true);
    }
    // Resetting the clock is what starts the motion; its huge initial value keeps a burst that was
    // never played idle.
    elapsed = 0.0f;
}

int ConfettiBurst::PiecesShown() const {
    int shown = 0;
    for (const Piece& piece : made) {
        if (piece.image && piece.image->Object().ActiveInHierarchy() &&
            piece.image->colour.a > 0.05f)
            ++shown;
    }
    return shown;
}

void ConfettiBurst::FrameStep() {
    if (elapsed >= seconds) return;
    // The cap keeps a slow frame from flinging the pieces far. The clock uses the capped step too,
    // so the burst then lasts longer in real time.
    const float dt = std::min(GetTime().UnscaledDeltaTime(), 0.05f);
    elapsed += dt;
    // With 2.8 seconds the fade begins at 1.82 and reaches zero at the end.
    const float fade = 1.0f - Smooth(seconds * 0.65f, seconds, elapsed);
    for (Piece& piece : made) {
        if (!piece.layout || !piece.image) continue;
        // Paper: falls against a strong drag, so it soon drifts down at its own slow speed.
        piece.velocity.y -= gravity * dt;
        // The exponential makes the drag depend on time passed and not on the number of frames.
        // Falling speed settles near gravity / 1.6, about 875 by default.
        piece.velocity *= std::exp(-1.6f * dt);
        piece.position += piece.velocity * dt;
        piece.flutter += piece.flutterSpeed * dt;
        piece.layout->offset = piece.position;
        // The fluttering paper turns: its width swings with the turn.
        piece.layout->size = engine::Vec2(
            piece.size.x * std::max(0.15f, std::abs(std::cos(piece.flutter))), piece.size.y);
        piece.image->SetAlpha(fade);
        // Pieces must be hidden in this last step, because the check at the top skips every later
        // frame.
        if (elapsed >= seconds) piece.layout->Object().SetActive(false);
    }
}

void ConfettiBurst::Fields(engine::FieldVisitor& v) {
    v.Field("pieces", pieces);
    v.Field("seconds", seconds);
    v.Field("speed", speed);
    v.Field("gravity", gravity);
    v.Field("colours", colours);
    v.Field("seed", seed);
}

// ---------------------------------------------------------------- CountingLabel

void CountingLabel::CountUp(int from, int to) {
    start = from;
    target = to;
    elapsed = 0.0f;
    counting = true;
    // Shown at once, so the label does not keep its old text through the delay.
    Show(from);
}

void CountingLabel::Show(int value) {
    if (auto* label = Object().FindBehaviour<engine::TextLabel>())
        label->SetText(prefix + FormatInteger(value));
}

void CountingLabel::FrameStep() {
    if (!counting) return;
    elapsed += GetTime().UnscaledDeltaTime();
    // During the delay the share is negative and clamps to 0, which holds the starting number.
    const float t = std::clamp((elapsed - delay) / std::max(0.01f, seconds), 0.0f, 1.0f);
    // Fast at first, slowing into the total.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    // Counting from 0 to 100, t = 0.5 eases to 0.875 and shows 87. Subtracting in double avoids an
    // integer overflow between distant values.
    const double value = start + (static_cast<double>(target) - start) * eased;
    Show(t >= 1.0f ? target : static_cast<int>(std::floor(value)));
    if (t >= 1.0f) counting = false;
}

void CountingLabel::Fields(engine::FieldVisitor& v) {
    v.Field("seconds", seconds);
    v.Field("delay", delay);
    v.Field("prefix", prefix);
}

} // namespace game
