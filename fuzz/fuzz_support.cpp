// Scratch folders and the asset file loader shared by the fuzz targets.
#include "fuzz/fuzz_support.h"

#include "engine/core/engine.h"
#include "game/content_types.h"

#include <unistd.h>

#include <array>
#include <fstream>

namespace fuzz {
namespace {

/// A 1×1 RGBA picture.
constexpr std::array<std::uint8_t, 67> TinyPng{
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

/// Four samples of 16-bit mono PCM at 8 kHz.
constexpr std::array<std::uint8_t, 52> TinyWav{
    'R',  'I',  'F',  'F', 44, 0, 0,  0, 'W', 'A', 'V',  'E', // RIFF, 44 bytes follow
    'f',  'm',  't',  ' ', 16, 0, 0,  0, 1,   0,   1,    0,
    0x40, 0x1F, 0,    0,                 // PCM, mono, 8000 Hz
    0x80, 0x3E, 0,    0,   2,  0, 16, 0, // 16000 B/s, align 2, 16 bits
    'd',  'a',  't',  'a', 8,  0, 0,  0, 0,   0,   0xFF, 0x3F,
    0,    0xC0, 0x01, 0x00};

} // namespace

engine::EngineConfig QuietEngineConfig() {
    engine::EngineConfig config;
    config.log.console = false;
    config.log.capture = false;
    return config;
}

// ---------------------------------------------------------------- scratch folder

ScratchFolder::ScratchFolder(std::string_view purpose)
    : path(std::filesystem::temp_directory_path() /
           ("tapstrike-fuzz-" + std::string(purpose) + "-" + std::to_string(::getpid()))) {
    // Clears what an earlier process with the same id may have left. The name depends on purpose
    // and process id alone, so two live folders with one purpose in the same process would share a
    // path, and the second would wipe the first. Both calls throw on failure, so a constructed
    // object has its folder.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored; // a folder left behind in /tmp is no reason to fail a run
    // The error_code overload reports failure without throwing; an exception leaving a destructor
    // would end the process.
    std::filesystem::remove_all(path, ignored);
}

std::filesystem::path ScratchFolder::Write(const std::filesystem::path& relativePath,
                                           std::span<const std::uint8_t> bytes) const {
    // The path must really be relative: operator/ drops the left side when the right side is
    // absolute.
    const std::filesystem::path file = path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    // Truncating matters because targets reuse one file name: a 10-byte input written after a
    // 100-byte one must not keep the old tail.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream closes as the function returns, so the bytes are flushed before the caller opens
    // the file.
    return file;
}

std::filesystem::path ScratchFolder::Write(const std::filesystem::path& relativePath,
                                           std::string_view text) const {
    // Views the same characters as bytes without copying; the binary write then keeps line endings
    // as they are.
    return Write(relativePath,
                 std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// ---------------------------------------------------------------- asset files

AssetFileLoader::AssetFileLoader() : engine(std::make_unique<engine::Engine>(QuietEngineConfig())) {
    content = &engine->Module<engine::Content>();
    // The types are in place before the first Open, which happens in Load.
    content->Types() = game::AllContentTypes();
    // These three files are written once and stay for the loader's lifetime; Load rewrites just
    // the asset file beside them.
    folder.Write("build.json", std::string_view(R"({"scenes": []})"));
    folder.Write("picture.png", TinyPng);
    folder.Write("sound.wav", TinyWav);
}

// Defined here because deleting the Engine held by the unique_ptr needs its complete type. Members
// go in reverse order, so the engine and its content module are gone before the folder is removed.
AssetFileLoader::~AssetFileLoader() = default;

engine::ContentErrors AssetFileLoader::Load(std::string_view text) {
    // The fixed file name gives the asset the name in AssetName, by which Find looks it up.
    folder.Write("assets/Fuzz.asset.json", text);
    return content->Open(folder.Path());
}

} // namespace fuzz
