#pragma once
// Shared pieces of the fuzz targets: input bytes as text, a private scratch folder for loaders
// that read files, and one content module that opens an asset file the way content folders do.

#include "engine/assets/content.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

/// The input as text (loaders of text take any bytes, valid UTF-8 or not).
[[nodiscard]] inline std::string_view AsText(const std::uint8_t* data, std::size_t size) noexcept {
    return {reinterpret_cast<const char*>(data), size};
}

/// A folder of its own under the system's temporary folder, removed with the object. Loaders that
/// take a path (record files, pictures, content folders) read the input from here.
class ScratchFolder {
public:
    /// `purpose` becomes part of the folder's name, with the process id (parallel fuzzing jobs).
    explicit ScratchFolder(std::string_view purpose);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete; // owns the folder on disk
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return path; }
    /// Writes `bytes` to `relativePath` (folders made as needed), replacing what was there.
    std::filesystem::path Write(const std::filesystem::path& relativePath,
                                std::span<const std::uint8_t> bytes) const;
    std::filesystem::path Write(const std::filesystem::path& relativePath,
                                std::string_view text) const;

private:
    std::filesystem::path path;
};

/// Opens content folders holding one asset file, with every type the game registers. The folder
/// also holds a small PNG picture ("picture.png") and WAV sound ("sound.wav") that asset fields
/// may name, so that sprites and sound clips load as far as they do in real content.
class AssetFileLoader {
public:
    AssetFileLoader();
    ~AssetFileLoader();
    AssetFileLoader(const AssetFileLoader&) = delete; // the content module points into its engine
    AssetFileLoader& operator=(const AssetFileLoader&) = delete;

    /// Opens the folder with `text` as assets/Fuzz.asset.json; returns what is wrong.
    engine::ContentErrors Load(std::string_view text);
    /// The asset "Fuzz" as a T after a Load without errors; nullptr otherwise.
    template <typename T> [[nodiscard]] T* Find() const {
        return content->Assets().template Find<T>(AssetName);
    }
    /// The assets of the last Load; replaced by the next one.
    [[nodiscard]] engine::AssetStore& Assets() const noexcept { return content->Assets(); }
    [[nodiscard]] engine::Engine& GetEngine() noexcept { return *engine; }

    static constexpr std::string_view AssetName = "Fuzz";

private:
    ScratchFolder folder{"assets"};
    std::unique_ptr<engine::Engine> engine;
    engine::Content* content = nullptr; // a module of `engine`
};

/// An engine whose log stays quiet and keeps nothing in memory (runs last millions of inputs).
[[nodiscard]] engine::EngineConfig QuietEngineConfig();

} // namespace fuzz
