#pragma once
// A line of text on the screen: the text, its size in reference pixels, its colour and where it
// sits inside the widget's rectangle.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

#include <array>
#include <string>

namespace engine {

enum class TextAlignment : std::uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Centre,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

constexpr auto EnumNames(TextAlignment) {
    using A = TextAlignment;
    return std::array{EnumName<A>{A::TopLeft, "TopLeft"},        EnumName<A>{A::Top, "Top"},
                      EnumName<A>{A::TopRight, "TopRight"},      EnumName<A>{A::Left, "Left"},
                      EnumName<A>{A::Centre, "Centre"},          EnumName<A>{A::Right, "Right"},
                      EnumName<A>{A::BottomLeft, "BottomLeft"},  EnumName<A>{A::Bottom, "Bottom"},
                      EnumName<A>{A::BottomRight, "BottomRight"}};
}

class TextLabel : public Behaviour {
public:
    // --- authored ---
    std::string text;
    float fontSize = 48.0f; ///< line height, reference pixels
    Colour colour;
    TextAlignment alignment = TextAlignment::Centre;
    bool catchesPointer = false; ///< labels let taps through by default

    void SetText(std::string value) { text = std::move(value); }
    void SetAlpha(float alpha) noexcept { colour.a = alpha; }
    /// The colour as drawn: its alpha multiplied by the canvas groups above it.
    [[nodiscard]] Colour EffectiveColour() const;

    void Fields(FieldVisitor& visitor) override;
};

} // namespace engine
