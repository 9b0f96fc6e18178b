#pragma once
// How a surface looks: a colour, an emissive glow, the shading model and whether it is outlined.
// Materials are shared assets by name ("Material"); every renderer that lists one sees the same
// values.

#include "engine/assets/colour.h"
#include "engine/assets/field_visitor.h"

#include <array>

namespace engine {

/// Lit surfaces take the scene's light and ambient; flat ones show their colour as it is.
enum class Shading : std::uint8_t { Lit, Flat };

constexpr auto EnumNames(Shading) {
    return std::array{EnumName<Shading>{Shading::Lit, "Lit"},
                      EnumName<Shading>{Shading::Flat, "Flat"}};
}

struct Material {
    Colour colour;                           ///< base colour, alpha below 1 blends
    Colour emissive{0.0f, 0.0f, 0.0f, 1.0f}; ///< added light, unaffected by the scene's
    Shading shading = Shading::Lit;
    bool outline = false; ///< drawn with a thin dark rim (characters, thrown weapons)

    void Fields(FieldVisitor& v) {
        v.Field("colour", colour);
        v.Field("emissive", emissive);
        v.Field("shading", shading);
        v.Field("outline", outline);
    }
};

} // namespace engine
