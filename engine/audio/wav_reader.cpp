// WAV decoding: walks the RIFF chunks, takes "fmt " and "data", converts samples to float.
#include "engine/audio/wav_reader.h"

#include <fmt/format.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace engine {
namespace {

// Turns WAV bytes into interleaved float samples, or into an error text with a null clip. ReadWav
// and LoadWavFile differ in where the bytes and the clip's name come from; both end in Decode.
// Decode walks the chunks first, then checks the format, and only then converts, so fmt and data
// may come in either order.
constexpr std::uint16_t FormatPcm = 1;
constexpr std::uint16_t FormatFloat = 3;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Needs four bytes from `at`, which the callers ensure. The bytes 44 AC 00 00 (hex) give 44100 on
// a host of either byte order.
std::uint32_t ReadU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t ReadU16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

float DecodeSample(std::span<const std::uint8_t> b, std::size_t at, int bits, bool isFloat) {
    if (isFloat) {
        const std::uint32_t raw = ReadU32(b, at);
        float value = 0.0f;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    switch (bits) {
    case 8:
        return (static_cast<float>(b[at]) - 128.0f) / 128.0f; // 8-bit WAV is unsigned
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(ReadU16(b, at))) / 32768.0f;
    case 24: {
        std::int32_t v = b[at] | b[at + 1] << 8 | b[at + 2] << 16;
        // Extends the sign from bit 23: 0xFFFFFF is 16777215, minus 16777216 gives -1.
        if (v & 0x800000) v -= 0x1000000;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        // Only 32 bits gets here, because Decode has already turned other widths away.
        return static_cast<float>(static_cast<std::int32_t>(ReadU32(b, at))) / 2147483648.0f;
    }
}

AudioClipLoad Fail(std::string_view source, std::string_view what) {
    return {nullptr, fmt::format("{}: not a readable WAV file: {}", source, what)};
}

AudioClipLoad Decode(std::span<const std::uint8_t> bytes, std::string_view sourceName,
                     std::string clipName) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(sourceName, "expected a RIFF header with form type WAVE");
    }
    std::optional<std::uint16_t> format;
    int channels = 0, sampleRate = 0, bits = 0;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const std::size_t body = at + 8;
        // Compares with what is left instead of adding, so a huge size cannot wrap. With 100 bytes
        // and a body at 44, sizes up to 56 pass.
        if (size > bytes.size() - body)
            return Fail(sourceName, fmt::format("chunk at byte {} runs past the end", at));
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (size < 16) return Fail(sourceName, "the fmt chunk is shorter than 16 bytes");
            format = ReadU16(bytes, body);
            channels = ReadU16(bytes, body + 2);
            sampleRate = static_cast<int>(ReadU32(bytes, body + 4));
            bits = ReadU16(bytes, body + 14);
            // The extensible form keeps the real format code at offset 24. If the chunk is too
            // short for it, the code stays FormatExtensible and is refused below.
            if (*format == FormatExtensible && size >= 26) format = ReadU16(bytes, body + 24);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14. Chunks with other names are stepped over
        // the same way.
        at = body + size + (size & 1u); // chunks are padded to even sizes
    }
    if (!format) return Fail(sourceName, "no fmt chunk");
    if (!haveData) return Fail(sourceName, "no data chunk");
    const bool isFloat = *format == FormatFloat;
    if (*format != FormatPcm && !isFloat) {
        return Fail(sourceName,
                    fmt::format("sample format {} (expected 1 PCM or 3 float)", *format));
    }
    if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return Fail(sourceName, fmt::format("{} bits per sample", bits));
    }
    // This also keeps zero channels away from the division below.
    if (channels < 1 || channels > 2)
        return Fail(sourceName, fmt::format("{} channels (expected 1 or 2)", channels));
    if (sampleRate < 1000 || sampleRate > 384000)
        return Fail(sourceName, fmt::format("sample rate {}", sampleRate));

    const std::size_t bytesPerSample = static_cast<std::size_t>(bits / 8);
    // Drops an incomplete last frame: 10 bytes of 16-bit stereo are 5 samples, so 2 whole frames,
    // so 4 samples are kept. An empty data chunk gives a clip without samples.
    const std::size_t count = data.size() / bytesPerSample / channels * channels;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->sampleRate = sampleRate;
    clip->channels = channels;
    clip->samples.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        clip->samples[i] = DecodeSample(data, i * bytesPerSample, bits, isFloat);
    return {std::move(clip), {}};
}

} // namespace

AudioClipLoad ReadWav(std::span<const std::uint8_t> bytes, std::string_view sourceName) {
    return Decode(bytes, sourceName, std::string(sourceName));
}

AudioClipLoad LoadWavFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {nullptr, fmt::format("{}: cannot open the sound file", path.string())};
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return Decode(bytes, path.string(), path.stem().string());
}

} // namespace engine
