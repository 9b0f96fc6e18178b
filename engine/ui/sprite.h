#pragma once
// A picture asset for images: the picture file in content/ and its size. The renderer decodes
// and uploads the pixels; the engine side only needs to know which picture is meant.

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"

#include <string>

namespace engine {

struct Sprite {
    std::string file;     ///< path of the picture, relative to the content folder
    Vec2 pixelSize{0.0f}; ///< its natural size, pixels (0: unknown)

    void Fields(FieldVisitor& visitor) {
        visitor.Field("file", file);
        visitor.Field("pixelSize", pixelSize);
    }
};

} // namespace engine
