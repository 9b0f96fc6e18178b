#pragma once
// The error-log lines a headless run wrote, told at its end: a run without files repeats the
// first few captured lines, a run with a data directory points at errors.log when it grew.

#include "engine/core/log.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace app {

/// Error-log lines of a run: drained from the capture of a run without files, or the growth of
/// errors.log in the data directory.
class ErrorLogWatch {
public:
    /// `directory` empty: the run writes no files and its log is captured in memory.
    explicit ErrorLogWatch(const std::optional<std::filesystem::path>& directory);
    /// Takes the captured lines (keeping memory flat over a long run).
    void Drain(engine::Log& log);
    /// Tells `err` what the error log got during the run; nothing when it got nothing.
    void Report(std::ostream& err) const;

private:
    std::optional<std::filesystem::path> file; ///< errors.log, when the run writes files
    std::uintmax_t startSize = 0;              ///< its size before the run
    std::vector<std::string> shown;            ///< the first captured lines
    std::size_t count = 0;                     ///< all captured lines
};

} // namespace app
