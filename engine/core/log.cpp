// Engine and error logs on spdlog, one pair of loggers per Engine (never the global registry, so
// many engines can live in one process).
#include "engine/core/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace engine {

namespace {

std::shared_ptr<spdlog::logger> MakeLogger(const std::string& name, const LogOptions& options,
                                           const char* fileName, bool* fileMissing = nullptr,
                                           bool* writeFailed = nullptr) {
    std::vector<spdlog::sink_ptr> sinks;
    if (options.console && (name == "error" || options.consoleEngineLog)) {
        auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        console->set_pattern(name == "error" ? "[error] %v" : "%v");
        sinks.push_back(console);
    }
    if (!options.directory.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options.directory, ec);
        try {
            auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(
                (options.directory / fileName).string(), false);
            file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] %v");
            sinks.push_back(file);
        } catch (const spdlog::spdlog_ex& e) {
            // A log file we cannot open must not stop the game; say so on the console.
            std::fprintf(stderr, "log: cannot open %s: %s\n",
                         (options.directory / fileName).string().c_str(), e.what());
            if (fileMissing != nullptr) *fileMissing = true;
        }
    }
    auto logger = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
    logger->set_level(spdlog::level::info);
    logger->flush_on(name == "error" ? spdlog::level::info : spdlog::level::warn);
    // A write or flush that fails (disk full) lands here instead of in the file: Log::Error then
    // repeats the line on the console, so an error is never lost unseen.
    if (writeFailed != nullptr)
        logger->set_error_handler(
            [writeFailed](const std::string& /*why*/) { *writeFailed = true; });
    return logger;
}

} // namespace

Log::Log(const LogOptions& options)
    : engineLogger(MakeLogger("engine", options, "engine.log")),
      errorLogger(MakeLogger("error", options, "errors.log", &errorFileMissing, &errorWriteFailed)),
      errorOnConsole(options.console), capture(options.capture) {}

Log::~Log() {
    engineLogger->flush();
    errorLogger->flush();
}

void Log::Info(std::string_view line) {
    engineLogger->info(line);
    if (capture) infoLines.emplace_back(line);
}

void Log::Error(std::string_view line) {
    errorWriteFailed = false;
    errorLogger->error(line);
    // The file could not take this line (or was never opened): the console gets it instead.
    if ((errorFileMissing || errorWriteFailed) && !errorOnConsole)
        std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(line.size()), line.data());
    if (capture) errorLines.emplace_back(line);
}

bool Log::HasInfo(std::string_view line) const {
    return std::find(infoLines.begin(), infoLines.end(), line) != infoLines.end();
}

bool Log::HasErrorContaining(std::string_view part) const {
    return std::any_of(errorLines.begin(), errorLines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void Log::ClearCapture() {
    infoLines.clear();
    errorLines.clear();
}

} // namespace engine
