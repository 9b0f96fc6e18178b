#pragma once
// Taking a screenshot on request: the screen is written as a picture named ScreenshotName in
// the data directory. Only a run with a renderer can take one; the app installs the writer in
// the ScreenCapture module (headless runs have none and log that).

#include "engine/anim/operation_list.h"
#include "engine/core/engine.h"
#include "engine/scene/behaviour.h"

#include <filesystem>
#include <functional>
#include <string>

namespace game {

/// Where screenshots go and what writes them; one per Engine (engine.Module<ScreenCapture>()).
class ScreenCapture final : public engine::EngineModule {
public:
    /// Writes the current screen to a picture file; true on success.
    using Writer = std::function<bool(const std::filesystem::path& file)>;

    explicit ScreenCapture(engine::Engine& /*engine*/) {}

    /// Set by the app when a renderer is present; empty: no screenshots.
    void SetWriter(Writer writer) { this->writer = std::move(writer); }
    [[nodiscard]] bool HasWriter() const noexcept { return static_cast<bool>(writer); }
    /// The data directory (the app's --data-dir or the user's); empty: the working directory.
    void SetDirectory(std::filesystem::path directory) { this->directory = std::move(directory); }
    [[nodiscard]] const std::filesystem::path& Directory() const noexcept { return directory; }
    /// Calls the writer with `fileName` in the directory.
    [[nodiscard]] bool Write(const std::string& fileName) const;

private:
    Writer writer;
    std::filesystem::path directory;
};

class Screenshot final : public engine::Behaviour, public engine::OperationProvider {
public:
    std::string ScreenshotName = "screen.png"; ///< authored: file name in the data directory

    /// Writes the screen to ScreenshotName; without a renderer, logs that none is present.
    void DoScreenshot();

    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;
};

} // namespace game
