#pragma once
// The pictures controls are drawn with when they have no sprite: simple procedural shapes, each
// described as a coverage test over the widget's unit square, so the renderer and tests agree
// on what is inside. Also the fill masks of images (horizontal and radial).

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"

#include <array>
#include <cstdint>

namespace engine {

enum class UiShape : std::uint8_t {
    None,
    Rectangle,
    RoundedBox,
    Circle,
    Arrow,
    Cross,
    Speaker,
    Vibration,
    Note,
    Tick,   ///< a check mark: a kill, a thing done
    Skull,  ///< a kill
    Finger, ///< a pointing hand, its fingertip at the top (0.38, 1)
    Gear,   ///< the preferences
    Retry,  ///< a circular arrow: play the level again
    Ring,   ///< a thin circle: a marker around something on screen
    Advert, ///< a screen with a play mark: this control plays an advert
    Star,
    Rays ///< wedges from the middle: a burst of light behind a prize
};

constexpr auto EnumNames(UiShape) {
    using S = UiShape;
    return std::array{EnumName<S>{S::None, "None"},
                      EnumName<S>{S::Rectangle, "Rectangle"},
                      EnumName<S>{S::RoundedBox, "RoundedBox"},
                      EnumName<S>{S::Circle, "Circle"},
                      EnumName<S>{S::Arrow, "Arrow"},
                      EnumName<S>{S::Cross, "Cross"},
                      EnumName<S>{S::Speaker, "Speaker"},
                      EnumName<S>{S::Vibration, "Vibration"},
                      EnumName<S>{S::Note, "Note"},
                      EnumName<S>{S::Tick, "Tick"},
                      EnumName<S>{S::Skull, "Skull"},
                      EnumName<S>{S::Finger, "Finger"},
                      EnumName<S>{S::Gear, "Gear"},
                      EnumName<S>{S::Retry, "Retry"},
                      EnumName<S>{S::Ring, "Ring"},
                      EnumName<S>{S::Advert, "Advert"},
                      EnumName<S>{S::Star, "Star"},
                      EnumName<S>{S::Rays, "Rays"}};
}

enum class FillMethod : std::uint8_t { None, Horizontal, Radial };

constexpr auto EnumNames(FillMethod) {
    return std::array{EnumName<FillMethod>{FillMethod::None, "None"},
                      EnumName<FillMethod>{FillMethod::Horizontal, "Horizontal"},
                      EnumName<FillMethod>{FillMethod::Radial, "Radial"}};
}

/// True when point `uv` of the unit square ((0,0) bottom-left, (1,1) top-right) is inside
/// `shape`. Rectangle and None cover the whole square. Arrows point right.
[[nodiscard]] bool ShapeCovers(UiShape shape, Vec2 uv) noexcept;

/// True when `uv` lies in the filled part: Horizontal fills from the left edge to `amount`;
/// Radial sweeps clockwise from the top by `amount` of a full turn. `amount` is clamped to 0..1.
[[nodiscard]] bool FillCovers(FillMethod method, float amount, Vec2 uv) noexcept;

} // namespace engine
