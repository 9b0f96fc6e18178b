#pragma once
// An axis-aligned rectangle in screen pixels, origin bottom-left like the pointer's positions.

#include "engine/math/math.h"

namespace engine {

struct UiRect {
    Vec2 min{0.0f}; ///< bottom-left corner, pixels
    Vec2 max{0.0f}; ///< top-right corner, pixels

    [[nodiscard]] Vec2 Size() const noexcept { return max - min; }
    [[nodiscard]] Vec2 Centre() const noexcept { return (min + max) * 0.5f; }
    /// Inclusive of the edges, so a tap on a border counts.
    [[nodiscard]] bool Contains(const Vec2& point) const noexcept {
        return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

} // namespace engine
