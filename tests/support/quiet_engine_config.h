// The engine configuration of tests: nothing on the console, every log line kept in memory so
// that a test can look at what was written.
#pragma once

#include "engine/core/engine.h"

namespace tapstrike::testing_support {

inline engine::LogOptions CapturedLog() {
    engine::LogOptions log;
    log.console = false;
    log.capture = true;
    return log;
}

inline engine::EngineConfig QuietEngineConfig() {
    engine::EngineConfig config;
    config.log = CapturedLog();
    return config;
}

} // namespace tapstrike::testing_support
