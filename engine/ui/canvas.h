#pragma once
// The root of a screen-space UI tree. Its children lay themselves out against the screen,
// scaled from a reference resolution (portrait 1080×1920) to the actual screen size.

#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

namespace engine {

class Canvas : public Behaviour {
public:
    // --- authored ---
    Vec2 referenceSize{1080.0f, 1920.0f}; ///< the layout's design resolution, pixels
    /// How the scale follows the screen: 0 by width, 1 by height, in between a geometric blend.
    float matchWidthOrHeight = 0.5f;
    int sortOrder = 0; ///< higher canvases draw above and take taps first

    /// Screen pixels per reference pixel for a screen of `screenSize` pixels.
    [[nodiscard]] float ScaleFor(const Vec2& screenSize) const noexcept;

    void Fields(FieldVisitor& visitor) override;
    void WhenEnabled() override;
    void WhenDisabled() override;
};

} // namespace engine
