#pragma once
// Where a widget sits: anchors as fractions of the parent's rectangle (the screen for a child of
// the canvas), a pivot, and an offset and size in reference pixels scaled to the screen.
//
// With anchors A (min) and B (max) in the parent rectangle P:
//   anchor box = P.min + A·P.size .. P.min + B·P.size
//   size       = anchor box size + size·scale
//   pivot      = anchor box min + pivot·(anchor box size) + offset·scale
// Equal anchors pin the widget to a point (its size is then `size` alone); spread anchors
// stretch it with the parent, `size` adding to (or, negative, taking from) the stretch.

#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Canvas;

class RectLayout : public Behaviour {
public:
    // --- authored ---
    Vec2 anchorMin{0.5f}; ///< fractions of the parent rectangle, (0,0) bottom-left
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};  ///< the point of this rectangle that `offset` places
    Vec2 offset{0.0f}; ///< reference pixels from the anchor box's pivot point
    Vec2 size{100.0f}; ///< reference pixels added to the anchor box's size
    /// Keep clear of the screen's unsafe edges: the parent rectangle is narrowed to the safe
    /// area (UiModule::SafeRect) first. For widgets pinned to an edge: counters, bars, buttons.
    bool withinSafeArea = false;

    // --- results ---
    /// The rectangle on the screen, pixels from the bottom-left corner.
    [[nodiscard]] UiRect ScreenRect() const;
    /// The canvas this widget belongs to (nearest up the tree), or null outside any canvas.
    [[nodiscard]] Canvas* FindCanvas() const;

    /// Anchors spread over the whole parent with no extra size.
    void StretchToParent() noexcept;

    void Fields(FieldVisitor& visitor) override;
};

/// The screen rectangle of `object`: its RectLayout's, else (an object without one) its parent's,
/// up to the screen itself.
[[nodiscard]] UiRect ScreenRectOf(const SceneObject& object);

} // namespace engine
