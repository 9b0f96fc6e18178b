// The analytics reporter of real runs: one JSON line per event appended to events.jsonl in the
// data directory (format: sdk/README.md).
#pragma once

#include "sdk/analytics/analytics_reporter.h"
#include "sdk/core/sdk_log.h"

#include <filesystem>
#include <memory>

namespace sdk {

class LocalAnalyticsReporter;

/// The reporter, or a message naming the path that could not be opened.
struct AnalyticsOpenResult {
    std::unique_ptr<LocalAnalyticsReporter> reporter; ///< null when `error` is set
    std::string error;                                ///< empty on success
};

/// Appends {"event":NAME,"params":{NAME:VALUE,...}} lines, parameters in order. Each line goes
/// to the file in one write before ReportEvent returns, so a crash loses at most the event being
/// written; a line left torn by an earlier crash is ended before new events are appended.
class LocalAnalyticsReporter final : public AnalyticsReporter {
public:
    static constexpr std::string_view FileName = "events.jsonl";

    /// Creates `dataDirectory` if needed and opens its events file for appending. Write failures
    /// later go to `log` as errors.
    [[nodiscard]] static AnalyticsOpenResult Open(const std::filesystem::path& dataDirectory,
                                                  LogSink log);
    ~LocalAnalyticsReporter() override;
    LocalAnalyticsReporter(const LocalAnalyticsReporter&) = delete; // owns the file descriptor
    LocalAnalyticsReporter& operator=(const LocalAnalyticsReporter&) = delete;

    void ReportEvent(std::string_view eventName, const AnalyticsParameters& parameters) override;

    [[nodiscard]] const std::filesystem::path& FilePath() const noexcept { return filePath; }

    /// The JSON line (without its newline) written for an event.
    [[nodiscard]] static std::string FormatLine(std::string_view eventName,
                                                const AnalyticsParameters& parameters);

private:
    LocalAnalyticsReporter(std::filesystem::path filePath, int fileDescriptor, LogSink log);

    std::filesystem::path filePath;
    int fileDescriptor;
    LogSink log;
};

} // namespace sdk
