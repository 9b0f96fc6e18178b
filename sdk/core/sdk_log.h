// Where the SDK stand-ins write their diagnostics: the caller passes a sink (the engine's log and
// error log in the app, a collecting lambda in tests). Lines carry their service as a prefix.
#pragma once

#include <functional>
#include <string_view>

namespace sdk {

enum class LogLevel {
    Info,  ///< engine log
    Error, ///< error log
};

/// Receives one diagnostic line; may be empty, then lines are dropped.
using LogSink = std::function<void(LogLevel level, std::string_view line)>;

} // namespace sdk
