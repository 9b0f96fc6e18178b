#pragma once
// Reads RIFF/WAVE files into AudioClips: integer PCM of 8, 16, 24 or 32 bits and 32-bit float,
// mono or stereo. Bad files give an error naming the file and what was wrong, never a crash.

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// The result of reading a clip: the clip, or an error message when `clip` is null.
struct AudioClipLoad {
    AudioClipPtr clip;
    std::string error;
    explicit operator bool() const noexcept { return clip != nullptr; }
};

/// Decodes WAV bytes; `sourceName` names the file in errors and becomes the clip's name.
[[nodiscard]] AudioClipLoad ReadWav(std::span<const std::uint8_t> bytes,
                                    std::string_view sourceName);
/// Reads and decodes a WAV file; the clip is named after the file's stem.
[[nodiscard]] AudioClipLoad LoadWavFile(const std::filesystem::path& path);

} // namespace engine
