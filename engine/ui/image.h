#pragma once
// A picture on the screen: a sprite, or a procedural shape when it has none, tinted by a colour
// with alpha and optionally masked by a fill amount. Its enabled flag hides it.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_shape.h"

namespace engine {

class Image : public Behaviour {
public:
    // --- authored ---
    AssetRef<Sprite> sprite;            ///< the picture; empty: draw `shape`
    UiShape shape = UiShape::Rectangle; ///< drawn when there is no sprite
    Colour colour;                      ///< tint; its alpha fades the picture
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;    ///< 0..1 of the fill that is shown
    bool catchesPointer = true; ///< taps on it stop here (and reach its button)

    /// Sets only the alpha of the colour.
    void SetAlpha(float alpha) noexcept { colour.a = alpha; }
    void SetFillAmount(float amount) noexcept { fillAmount = Clamp01(amount); }
    /// The colour as drawn: its alpha multiplied by the canvas groups above it.
    [[nodiscard]] Colour EffectiveColour() const;
    /// True when the picture covers `screenPoint` after shape and fill (tests, the renderer).
    [[nodiscard]] bool CoversScreenPoint(const Vec2& screenPoint) const;

    void Fields(FieldVisitor& visitor) override;
};

} // namespace engine
