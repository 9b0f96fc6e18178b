/*
 * Fades a label's colour by its canvas groups and hands its authored fields to a visitor.
 */
#include "engine/ui/text_label.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

Colour TextLabel::EffectiveColour() const {
    Colour c = colour;
    // Scales the copy, so repeated calls don't compound the fade.
    c.a *= GroupAlpha(Object());
    return c;
}

void TextLabel::Fields(FieldVisitor& visitor) {
    visitor.Field("text", text);
    visitor.Field("fontSize", fontSize);
    visitor.Field("colour", colour);
    visitor.Field("alignment", alignment);
    visitor.Field("catchesPointer", catchesPointer);
}

} // namespace engine
