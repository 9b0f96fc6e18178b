// Assertion failure report.
#include "sdk/core/sdk_assert.h"

#include <cstdio>
#include <cstdlib>

namespace sdk::internal {

void AssertionFailed(std::string_view message, std::source_location where) {
    std::fprintf(stderr, "%s:%u: sdk assertion failed: %.*s\n", where.file_name(),
                 static_cast<unsigned>(where.line()), static_cast<int>(message.size()),
                 message.data());
    std::abort();
}

} // namespace sdk::internal
