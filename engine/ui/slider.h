#pragma once
// A horizontal bar showing a value from 0 to 1: the fill rectangle stretches from the left edge
// to the value, the handle sits at the value. Setting the value moves both at once.

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/rect_layout.h"

namespace engine {

class Slider : public Behaviour {
public:
    // --- authored ---
    Ref<RectLayout> fill;   ///< stretched from the left to the value (optional)
    Ref<RectLayout> handle; ///< placed at the value (optional)

    [[nodiscard]] float Value() const noexcept { return value; }
    /// Clamps to 0..1 and lays out the fill and handle.
    void SetValue(float newValue);

    void Fields(FieldVisitor& visitor) override;
    void WhenCreated() override;

private:
    void Arrange();
    float value = 0.0f;
};

} // namespace engine
