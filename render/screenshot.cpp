// Framebuffer read-back and PNG writing with stb_image_write.
#include "render/screenshot.h"

#include <GLES3/gl3.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace render {

// Moves pictures between the GL framebuffer, memory and PNG files. ReadFramebuffer and ReadPng
// both fill a tightly packed Picture, four bytes per pixel with the top row first, and At and
// WritePng rely on that layout. Reading back needs a current GL context; the PNG functions work
// without one.
std::uint32_t Picture::At(int x, int y) const {
    // Row-major index of four-byte pixels: in a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1)
    // * 4 = 36. Neither coordinate is range-checked.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return (std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) |
           std::uint32_t{rgba[i + 2]};
}

Picture ReadFramebuffer(int width, int height) {
    Picture picture{width, height,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) *
                                              static_cast<std::size_t>(height) * 4)};
    // Unpadded rows keep the stride below true; an alignment of 8 would pad rows of odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> rows(picture.rgba.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // GL's first row is the bottom one.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // With height 3, row 0 comes from GL row 2 and row 2 from GL row 0.
        std::memcpy(&picture.rgba[static_cast<std::size_t>(y) * stride],
                    &rows[static_cast<std::size_t>(height - 1 - y) * stride], stride);
    }
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 255; // a screen is opaque
    return picture;
}

std::optional<Picture> ReadPng(const std::filesystem::path& file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    Picture picture{width, height, {}};
    picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return picture;
}

bool WritePng(const Picture& picture, const std::filesystem::path& file, std::string& error) {
    if (picture.width <= 0 || picture.height <= 0) {
        error = "screenshot: nothing to write to " + file.string();
        return false;
    }
    std::error_code ec;
    // With the error code overload a failed lookup counts as "no folder" instead of throwing; a
    // bare file name skips the check.
    if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)) {
        error = "screenshot: the folder " + file.parent_path().string() + " does not exist";
        return false;
    }
    if (stbi_write_png(file.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(),
                       picture.width * 4) == 0) {
        error = "screenshot: cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace render
