#pragma once
// GL textures of the pictures the view draws: sprite files of the content folder (decoded with
// stb_image on first use) and masks of the procedural UI shapes, rasterised from the same
// coverage test the engine's hit tests use, so what is drawn is what a tap hits.

#include "engine/ui/ui_shape.h"

#include <GLES3/gl3.h>

#include <array>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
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

/// The RGBA pixels of every shape's mask, rasterised one shape after another on a thread of its
/// own from construction (all of them take tens of milliseconds), each handed over as soon as
/// it is made: a frame waits at most for the shapes it draws. Started before the window opens,
/// they are ready by the first frame.
class ShapeMaskPixels {
public:
    ShapeMaskPixels();
    ~ShapeMaskPixels();                               ///< waits for the thread
    ShapeMaskPixels(const ShapeMaskPixels&) = delete; // its thread fills its slots
    ShapeMaskPixels& operator=(const ShapeMaskPixels&) = delete;

    /// The pixels of `shape`, waiting for the thread to reach it; rasterised here when taken
    /// before (without threads) or a second time.
    [[nodiscard]] std::vector<unsigned char> Take(engine::UiShape shape);

private:
    using Pixels = std::vector<unsigned char>;
    static constexpr std::size_t ShapeCount = engine::EnumNames(engine::UiShape{}).size();

    std::array<std::future<Pixels>, ShapeCount> made; ///< by shape; invalid once taken
    std::thread worker;
};

class TextureCache {
public:
    /// Takes the shape masks from `masks`, else starts rasterising them on a thread now, so that
    /// the first frame only uploads them.
    explicit TextureCache(std::filesystem::path contentFolder, engine::Log* log = nullptr,
                          std::shared_ptr<ShapeMaskPixels> masks = nullptr);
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
    std::shared_ptr<ShapeMaskPixels> maskPixels; ///< taken at each shape's first use
};

/// The RGBA pixels of `shape`'s mask, MaskSize across (white; alpha is the coverage).
[[nodiscard]] std::vector<unsigned char> RasteriseMask(engine::UiShape shape);

/// Uploads RGBA8 pixels (rows top to bottom) as a linear-filtered, edge-clamped texture.
[[nodiscard]] GLuint UploadRgba(const unsigned char* pixels, int width, int height);

} // namespace render
