#pragma once
// GL textures of the pictures the view draws: sprite files of the content folder (decoded with
// stb_image on first use) and masks of the procedural UI shapes, rasterised from the same
// coverage test the engine's hit tests use, so what is drawn is what a tap hits.

#include "engine/ui/ui_shape.h"

#include <GLES3/gl3.h>

#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Log;
}

namespace render {

/// The next smaller level of an RGBA8 mip chain: max(1, width/2) × max(1, height/2) texels,
/// each the rounded mean of its 2×2 block (an odd last row or column is left out; a level one
/// texel high or wide pairs each texel with itself).
/// Built on the CPU: a driver's own mipmap build can cost a software renderer 100 ms the first
/// time, in the first frame.
[[nodiscard]] std::vector<unsigned char> HalveRgba(const unsigned char* pixels, int width,
                                                   int height);

class TextureCache {
public:
    /// Starts rasterising every shape mask on a thread, so that the first frame only uploads
    /// them.
    explicit TextureCache(std::filesystem::path contentFolder, engine::Log* log = nullptr);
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
    /// The RGBA pixels of every shape's mask, made on a thread; taken at the first use.
    std::future<std::map<engine::UiShape, std::vector<unsigned char>>> maskPixels;
    std::map<engine::UiShape, std::vector<unsigned char>> rasterised;
};

/// The RGBA pixels of `shape`'s mask, MaskSize across (white; alpha is the coverage).
[[nodiscard]] std::vector<unsigned char> RasteriseMask(engine::UiShape shape);

/// Uploads RGBA8 pixels (rows top to bottom) as a linear-filtered, edge-clamped texture.
[[nodiscard]] GLuint UploadRgba(const unsigned char* pixels, int width, int height);

} // namespace render
