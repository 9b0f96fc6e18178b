/*
 * Works out how a picture appears: its tint, and whether a screen point lands on it after the
 * rectangle, shape and fill are tested in turn.
 */
#include "engine/ui/image.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_layout.h"

namespace engine {

Colour Image::EffectiveColour() const {
    Colour c = colour;
    c.a *= GroupAlpha(Object());
    return c;
}

bool Image::CoversScreenPoint(const Vec2& screenPoint) const {
    const UiRect rect = ScreenRectOf(Object());
    const Vec2 extent = rect.Size();
    // A rectangle without width or height leaves here, before the division below could divide by
    // zero.
    if (extent.x <= 0.0f || extent.y <= 0.0f || !rect.Contains(screenPoint)) return false;
    const Vec2 uv = (screenPoint - rect.min) / extent;
    // A sprite counts as its whole rectangle; only the fill trims it.
    return (sprite || ShapeCovers(shape, uv)) && FillCovers(fillMethod, fillAmount, uv);
}

void Image::Fields(FieldVisitor& visitor) {
    visitor.Field("sprite", sprite);
    visitor.Field("shape", shape);
    visitor.Field("colour", colour);
    visitor.Field("fillMethod", fillMethod);
    visitor.Field("fillAmount", fillAmount);
    visitor.Field("catchesPointer", catchesPointer);
}

} // namespace engine
