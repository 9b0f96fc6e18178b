#pragma once
// Small movements that make the screens feel alive: a finger tapping, an icon turning, a burst
// of confetti, a number counting up. Pictures only: they read nothing of the game but what
// they show, move widgets' layouts (never transforms), run on real time so a frozen game or a
// hit-stop does not stop them, and draw their chance from a generator of their own.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace game {

/// A finger tapping a spot, over and over: it presses down, and a ring spreads from under its
/// tip. On the object whose rectangle is the spot (the ring).
class TapHint final : public engine::Behaviour {
public:
    // --- authored ---
    engine::Ref<engine::RectLayout> finger; ///< the hand; its pivot is its fingertip
    engine::Ref<engine::Image> ripple;      ///< the ring spreading from the tap
    float period = 1.1f;                    ///< seconds of one tap

    /// How far into the present tap, 0..1 (0.4: the fingertip touches).
    [[nodiscard]] float Phase() const noexcept { return phase; }

    void FrameStep() override;
    void WhenEnabled() override { phase = 0.0f; }
    void Fields(engine::FieldVisitor& v) override;

private:
    float phase = 0.0f;
    bool homeKept = false;
    engine::Vec2 fingerHome{0.0f};
    engine::Vec2 fingerSize{0.0f};
    engine::Vec2 rippleSize{0.0f};
    float rippleAlpha = 1.0f;
};

/// Turns a flat icon about its vertical axis, as a coin spins: its width follows the cosine of
/// the angle and its back, seen half the time, is shaded.
class TurningIcon final : public engine::Behaviour {
public:
    // --- authored ---
    float turnsPerSecond = 0.45f;
    engine::Colour backTint{0.62f, 0.66f, 0.8f,
                            1.0f}; ///< multiplies the colour while the back shows

    /// The icon's width now as a share of its authored width (0..1).
    [[nodiscard]] float WidthShare() const noexcept { return share; }

    void FrameStep() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    void KeepHome();
    float turn = 0.0f; ///< in turns
    float share = 1.0f;
    bool homeKept = false;
    engine::Vec2 homeSize{0.0f};
    engine::Colour homeColour;
};

/// A burst of paper pieces thrown up from a point of the screen that flutter down and fade.
/// Pieces are made as children the first time it plays and hidden between bursts.
class ConfettiBurst final : public engine::Behaviour {
public:
    // --- authored ---
    int pieces = 90;
    float seconds = 2.8f;                ///< from the throw until the last piece has faded
    float speed = 1500.0f;               ///< reference pixels per second at the throw, about
    float gravity = 1400.0f;             ///< reference pixels per second squared
    std::vector<engine::Colour> colours; ///< the pieces' colours, taken in turn
    int seed = 7;                        ///< the burst's own chance; the game's is never used

    /// Throws the pieces again from the object's rectangle.
    void Play();
    [[nodiscard]] bool IsPlaying() const noexcept { return elapsed < seconds; }
    /// Pieces drawn now (shown and not yet faded).
    [[nodiscard]] int PiecesShown() const;

    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    struct Piece {
        engine::Ref<engine::RectLayout> layout;
        engine::Ref<engine::Image> image;
        engine::Vec2 position{0.0f}, velocity{0.0f};
        engine::Vec2 size{20.0f};
        float flutter = 0.0f, flutterSpeed = 0.0f;
    };
    void MakePieces();
    std::vector<Piece> made;
    std::minstd_rand chance;
    float elapsed = 1e9f;
};

/// Counts a label's number up from one value to another, "prefix" before it; the last frame
/// shows the target exactly.
class CountingLabel final : public engine::Behaviour {
public:
    // --- authored ---
    float seconds = 1.2f;
    float delay = 0.35f; ///< seconds before the count starts
    std::string prefix;

    void CountUp(int from, int to);
    [[nodiscard]] bool IsCounting() const noexcept { return counting; }
    [[nodiscard]] int Target() const noexcept { return target; }

    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    void Show(int value);
    int start = 0, target = 0;
    float elapsed = 0.0f;
    bool counting = false;
};

} // namespace game
