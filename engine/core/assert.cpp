// Failure path of ENGINE_ASSERT.
#include "engine/core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

// Prints the failed condition, its place and the message to stderr, flushing before abort, which
// need not flush streams.
void AssertFailed(const char* expression, const char* file, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, expression,
                 message.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace engine
