#pragma once
// Reading back what was drawn: the bound framebuffer's pixels, and PNG files of them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace render {

/// RGBA8 pixels with the top row first, as pictures are stored.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    /// The pixel at (x, y) from the top-left corner, as 0xRRGGBB.
    [[nodiscard]] std::uint32_t At(int x, int y) const;
};

/// Reads the bound framebuffer (call before presenting the frame).
[[nodiscard]] Picture ReadFramebuffer(int width, int height);

/// Reads a PNG file (a screenshot) back as RGBA8; empty when it cannot be read.
[[nodiscard]] std::optional<Picture> ReadPng(const std::filesystem::path& file);

/// Writes `picture` as a PNG file; false with `error` naming the file when it cannot.
[[nodiscard]] bool WritePng(const Picture& picture, const std::filesystem::path& file,
                            std::string& error);

} // namespace render
