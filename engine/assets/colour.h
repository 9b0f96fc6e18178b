#pragma once
// A colour as four floats in [0, 1] (red, green, blue, alpha); content authors it as
// "#rrggbb", "#rrggbbaa" or an array of three or four numbers.

namespace engine {

struct Colour {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f; ///< 1 is opaque
    friend bool operator==(const Colour&, const Colour&) = default;
};

} // namespace engine
