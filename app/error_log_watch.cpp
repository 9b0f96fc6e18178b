// Watching a headless run's error log.
#include "app/error_log_watch.h"

#include <ostream>
#include <system_error>

namespace app {

namespace {

/// How many error-log lines a run without files repeats at its end.
constexpr std::size_t ErrorLinesShown = 10;

// A file that is missing or cannot be measured counts as 0 bytes instead of throwing, so a log
// first created during the run still shows as growth.
std::uintmax_t SizeOf(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

} // namespace

// Construct this before the run logs anything: whatever the file already holds becomes the
// baseline and is not reported.
ErrorLogWatch::ErrorLogWatch(const std::optional<std::filesystem::path>& directory) {
    if (directory) {
        file = *directory / "errors.log";
        startSize = SizeOf(*file);
    }
}

// Can be called repeatedly; `count` keeps rising after `shown` is full. Lines captured after the
// last call are missing from the report.
void ErrorLogWatch::Drain(engine::Log& log) {
    if (file) return;
    for (const std::string& line : log.ErrorLines()) {
        if (shown.size() < ErrorLinesShown) shown.push_back(line);
        ++count;
    }
    log.ClearCapture();
}

void ErrorLogWatch::Report(std::ostream& err) const {
    if (file) {
        if (SizeOf(*file) > startSize)
            err << "the error log has new lines: " << file->string() << "\n";
        return;
    }
    if (count == 0) return;
    err << count << (count == 1 ? " line" : " lines") << " in the error log";
    // With 12 captured lines this announces 12 and lists the first 10.
    err << (count > shown.size() ? ", the first ones:\n" : ":\n");
    for (const std::string& line : shown)
        err << "  " << line << "\n";
}

} // namespace app
