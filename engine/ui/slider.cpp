/*
 * Shows a 0..1 value by moving horizontal anchors only: at 0.25 the fill spans a quarter of its
 * parent's width.
 */
#include "engine/ui/slider.h"

namespace engine {

void Slider::SetValue(float newValue) {
    value = Clamp01(newValue);
    Arrange();
}

void Slider::Arrange() {
    if (RectLayout* bar = fill.Get()) {
        bar->anchorMin.x = 0.0f;
        bar->anchorMax.x = value;
    }
    if (RectLayout* knob = handle.Get()) {
        knob->anchorMin.x = value;
        knob->anchorMax.x = value;
    }
}

void Slider::Fields(FieldVisitor& visitor) {
    visitor.Field("value", value);
    visitor.Field("fill", fill);
    visitor.Field("handle", handle);
}

void Slider::WhenCreated() {
    // Fields exposes the value unclamped, so it passes through SetValue once here.
    SetValue(value);
}

} // namespace engine
