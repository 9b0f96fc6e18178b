/*
 * Works out a canvas's scale from the screen size and keeps the canvas registered with the UI
 * module while it is enabled.
 */
#include "engine/ui/canvas.h"

#include "engine/assets/field_visitor.h"
#include "engine/ui/ui_module.h"

#include <cmath>

namespace engine {

float Canvas::ScaleFor(const Vec2& screenSize) const noexcept {
    if (referenceSize.x <= 0.0f || referenceSize.y <= 0.0f) return 1.0f;
    const float byWidth = screenSize.x / referenceSize.x;
    const float byHeight = screenSize.y / referenceSize.y;
    // The logarithms below need positive ratios, so an empty screen gives 1.
    if (byWidth <= 0.0f || byHeight <= 0.0f) return 1.0f;
    // A geometric blend keeps the scale between the two and symmetric under swapping them.
    const float m = Clamp01(matchWidthOrHeight);
    // With ratios 2 by width and 1 by height, a match of 0.5 gives about 1.41.
    return std::exp(std::log(byWidth) * (1.0f - m) + std::log(byHeight) * m);
}

void Canvas::Fields(FieldVisitor& visitor) {
    visitor.Field("referenceSize", referenceSize);
    visitor.Field("matchWidthOrHeight", matchWidthOrHeight);
    visitor.Field("sortOrder", sortOrder);
}

void Canvas::WhenEnabled() {
    GetEngine().Module<UiModule>().AddCanvas(*this);
}
void Canvas::WhenDisabled() {
    GetEngine().Module<UiModule>().RemoveCanvas(*this);
}

} // namespace engine
