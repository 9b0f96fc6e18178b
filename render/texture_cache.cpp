// Sprite decoding and shape mask rasterisation.
#include "render/texture_cache.h"

#include "engine/core/log.h"

#include <stb_image.h>

#include <algorithm>
#include <vector>

namespace render {

// Makes the GL textures that widgets are drawn with, from sprite files and from procedural shapes.
// TextureCache looks in its maps first; on a miss it decodes the file or takes mask pixels from
// ShapeMaskPixels, and UploadRgba sends them to GL with a mip chain built by HalveRgba. Masks are
// rasterised on a worker where threads exist, while the GL calls stay with the caller, which needs
// a current context.
std::vector<unsigned char> HalveRgba(const unsigned char* pixels, int width, int height) {
    const int halfWidth = std::max(1, width / 2), halfHeight = std::max(1, height / 2);
    std::vector<unsigned char> half(static_cast<std::size_t>(halfWidth * halfHeight * 4));
    // The clamps matter where a side is one texel long: column 2 * 0 + 1 then falls back to 0.
    // With width 5 the last column read is 3, so they change nothing.
    const auto at = [&](int x, int y, int channel) -> unsigned {
        return pixels[static_cast<std::size_t>(
            (std::min(y, height - 1) * width + std::min(x, width - 1)) * 4 + channel)];
    };
    for (int y = 0; y < halfHeight; ++y) {
        for (int x = 0; x < halfWidth; ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                const unsigned sum = at(2 * x, 2 * y, channel) + at(2 * x + 1, 2 * y, channel) +
                                     at(2 * x, 2 * y + 1, channel) +
                                     at(2 * x + 1, 2 * y + 1, channel);
                // Adding 2 before dividing rounds to nearest: 0, 0, 255 and 255 give 512 / 4 =
                // 128.
                half[static_cast<std::size_t>((y * halfWidth + x) * 4 + channel)] =
                    static_cast<unsigned char>((sum + 2) / 4);
            }
        }
    }
    return half;
}

GLuint UploadRgba(const unsigned char* pixels, int width, int height) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Every smaller level, down to 1×1, made here rather than by glGenerateMipmap.
    std::vector<unsigned char> level;
    // The mipmapped minification filter needs the whole chain, or the texture is incomplete. A
    // 128×128 picture gets levels 1 to 7 here. HalveRgba returns a new vector, so reading from
    // `level` while assigning to it is sound.
    for (int w = width, h = height, index = 1; w > 1 || h > 1; ++index) {
        level = HalveRgba(index == 1 ? pixels : level.data(), w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

ShapeMaskPixels::ShapeMaskPixels() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    // The futures are taken before the promises move into the thread, so Take can wait on any slot
    // as soon as the constructor ends. The worker owns the promises and does not touch this
    // object. Slots are indexed by enum value, which therefore has to stay below ShapeCount.
    std::array<std::promise<Pixels>, ShapeCount> promised;
    for (std::size_t i = 0; i < ShapeCount; ++i)
        made[i] = promised[i].get_future();
    worker = std::thread([promised = std::move(promised)]() mutable {
        for (const auto& shape : engine::EnumNames(engine::UiShape{}))
            promised[static_cast<std::size_t>(shape.value)].set_value(RasteriseMask(shape.value));
    });
#endif // without threads each mask is made at its first use
}

ShapeMaskPixels::~ShapeMaskPixels() {
    // Destroying a thread that is still joinable would terminate the program.
    if (worker.joinable()) worker.join();
}

std::vector<unsigned char> ShapeMaskPixels::Take(engine::UiShape shape) {
    std::future<Pixels>& slot = made[static_cast<std::size_t>(shape)];
    // get() blocks until the worker has set this shape, then leaves the slot invalid, which sends
    // a second call to RasteriseMask.
    return slot.valid() ? slot.get() : RasteriseMask(shape);
}

TextureCache::TextureCache(std::filesystem::path contentFolder, engine::Log* log,
                           std::shared_ptr<ShapeMaskPixels> masks)
    : contentFolder(std::move(contentFolder)), log(log),
      maskPixels(masks ? std::move(masks) : std::make_shared<ShapeMaskPixels>()) {}

TextureCache::~TextureCache() {
    for (auto& [file, id] : sprites) {
        // The GL context must still be current here.
        if (id != 0) glDeleteTextures(1, &id);
    }
    for (auto& [shape, id] : masks)
        glDeleteTextures(1, &id);
}

GLuint TextureCache::Sprite(const std::string& file) {
    if (auto found = sprites.find(file); found != sprites.end()) return found->second;
    const std::filesystem::path path = contentFolder / file;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    GLuint id = 0;
    if (pixels != nullptr) {
        id = UploadRgba(pixels, width, height);
        stbi_image_free(pixels);
    } else if (log != nullptr) {
        log->Error("render: cannot read the picture {} ({}); drawing its shape instead",
                   path.string(), stbi_failure_reason() ? stbi_failure_reason() : "unknown reason");
    }
    // A failure is stored as 0 too, so a missing file is neither opened nor logged again on later
    // frames, even if it appears meanwhile.
    sprites.emplace(file, id);
    return id;
}

GLuint TextureCache::ShapeMask(engine::UiShape shape) {
    if (auto found = masks.find(shape); found != masks.end()) return found->second;
    const std::vector<unsigned char> pixels = maskPixels->Take(shape);
    const GLuint id = UploadRgba(pixels.data(), MaskSize, MaskSize);
    masks.emplace(shape, id);
    return id;
}

std::vector<unsigned char> RasteriseMask(engine::UiShape shape) {
    constexpr int MaskSize = TextureCache::MaskSize;
    // 4×4 samples per pixel give the edges a smooth ramp.
    constexpr int samples = 4;
    // Everything starts at 255 and the loop rewrites just the alpha, so the colour stays white up
    // to the edge and takes the tint when drawn.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(MaskSize * MaskSize * 4), 255);
    for (int y = 0; y < MaskSize; ++y) {
        for (int x = 0; x < MaskSize; ++x) {
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of a 4×4 grid in the pixel. The first has u =
                    // 0.125 / 128; v is flipped because row 0 is the top of the mask while the
                    // shape test has y up.
                    const engine::Vec2 uv{
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples) /
                            MaskSize,
                        1.0f - (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples) /
                                   MaskSize};
                    if (engine::ShapeCovers(shape, uv)) ++covered;
                }
            }
            // 16 hits give 255, and 8 hits give 8 * 255 / 16 = 127.
            pixels[static_cast<std::size_t>((y * MaskSize + x) * 4 + 3)] =
                static_cast<unsigned char>(covered * 255 / (samples * samples));
        }
    }
    return pixels;
}

} // namespace render
