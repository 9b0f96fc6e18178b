#pragma once
// GL textures of the pictures the view draws: sprite files of the content folder (decoded with
// stb_image on first use) and masks of the procedural UI shapes, rasterised from the same
// coverage test the engine's hit tests use, so what is drawn is what a tap hits.

#include "engine/ui/ui_shape.h"

#include <GLES3/gl3.h>

#include <filesystem>
#include <map>
#include <string>

namespace engine {
class Log;
}

namespace render {

class TextureCache {
public:
    explicit TextureCache(std::filesystem::path contentFolder, engine::Log* log = nullptr)
        : contentFolder(std::move(contentFolder)), log(log) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete; // owns GL textures
    TextureCache& operator=(const TextureCache&) = delete;

    /// The texture of a sprite file relative to the content folder; 0 when it cannot be read
    /// (logged once per file; the caller then draws the shape instead).
    [[nodiscard]] GLuint Sprite(const std::string& file);
    /// White coverage mask of `shape` (alpha carries the shape, with smoothed edges).
    [[nodiscard]] GLuint ShapeMask(engine::UiShape shape);

    /// Pixels across a shape mask.
    static constexpr int MaskSize = 128;

private:
    std::filesystem::path contentFolder;
    engine::Log* log;
    std::map<std::string, GLuint> sprites; // 0 remembers a file that failed
    std::map<engine::UiShape, GLuint> masks;
};

/// Uploads RGBA8 pixels (rows top to bottom) as a linear-filtered, edge-clamped texture.
[[nodiscard]] GLuint UploadRgba(const unsigned char* pixels, int width, int height);

} // namespace render
