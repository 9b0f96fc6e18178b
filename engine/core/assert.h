#pragma once
// Always-on checks for programmer errors: a failed check prints what went wrong and how to fix
// it, then aborts. They stay on in release builds, because a silent misuse is worse than a crash
// with a message.

#include <fmt/format.h>

#include <string>

namespace engine {

[[noreturn]] void AssertFailed(const char* expression, const char* file, int line,
                               const std::string& message);

} // namespace engine

/// ENGINE_ASSERT(condition, "format {}", args...): aborts with the formatted message when false.
#define ENGINE_ASSERT(condition, ...)                                                              \
    do {                                                                                           \
        if (!(condition)) [[unlikely]] {                                                           \
            ::engine::AssertFailed(#condition, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__));    \
        }                                                                                          \
    } while (false)
