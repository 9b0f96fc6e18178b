// Assertion failure report.
#include "sdk/core/sdk_assert.h"

#include <cstdio>
#include <cstdlib>

namespace sdk::internal {

// Prints the place and message to standard error, then aborts; the explicit length is needed
// because a string_view may lack a terminating null.
void AssertionFailed(std::string_view message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: sdk assertion failed: %.*s\n", file, line,
                 static_cast<int>(message.size()), message.data());
    std::abort();
}

} // namespace sdk::internal
