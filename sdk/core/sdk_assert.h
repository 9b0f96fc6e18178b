// Always-on checks of the SDK stand-ins' preconditions: a broken contract stops the program with a
// message that names the object and the fix, also in release builds.
#pragma once

#include <string_view>

namespace sdk::internal {
[[noreturn]] void AssertionFailed(std::string_view message, const char* file, int line);
} // namespace sdk::internal

/// Stops the program with `message` unless `condition` holds.
#define SDK_ASSERT(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition)) ::sdk::internal::AssertionFailed(message, __FILE__, __LINE__);           \
    } while (false)
