#pragma once
// The engine log and the error log of one Engine: lines go to the console (stderr), to files in
// the data directory when one is given, and, for tests, to an in-memory capture.

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

struct LogOptions {
    bool console = true; ///< echo lines on stderr
    /// With `console`: the engine log's lines too; false leaves stderr to the error log's lines
    /// (the engine log's are in the file).
    bool consoleEngineLog = true;
    bool capture = false;            ///< keep every line in memory (tests)
    std::filesystem::path directory; ///< where engine.log and errors.log go; empty: no files
};

class Log {
public:
    explicit Log(const LogOptions& options = {});
    ~Log();
    Log(const Log&) = delete; // owns its sinks and files
    Log& operator=(const Log&) = delete;

    // --- writing ---
    /// One line of the engine log, written exactly as given.
    void Info(std::string_view line);
    /// One line of the error log, written exactly as given.
    void Error(std::string_view line);
    template <typename... Args> void Info(fmt::format_string<Args...> format, Args&&... args) {
        Info(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }
    template <typename... Args> void Error(fmt::format_string<Args...> format, Args&&... args) {
        Error(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }

    // --- capture (only filled when LogOptions::capture is set) ---
    [[nodiscard]] const std::vector<std::string>& InfoLines() const noexcept { return infoLines; }
    [[nodiscard]] const std::vector<std::string>& ErrorLines() const noexcept { return errorLines; }
    /// True when some captured engine-log line equals `line`.
    [[nodiscard]] bool HasInfo(std::string_view line) const;
    /// True when some captured error-log line contains `part`.
    [[nodiscard]] bool HasErrorContaining(std::string_view part) const;
    void ClearCapture();

private:
    // Before the loggers: making the error logger sets them.
    bool errorFileMissing = false; ///< a directory was given but errors.log could not be opened
    bool errorWriteFailed = false; ///< the last line did not reach errors.log
    std::shared_ptr<spdlog::logger> engineLogger;
    std::shared_ptr<spdlog::logger> errorLogger;
    bool errorOnConsole = false;
    bool capture = false;
    std::vector<std::string> infoLines;
    std::vector<std::string> errorLines;
};

} // namespace engine
