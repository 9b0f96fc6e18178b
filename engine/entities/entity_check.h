// Always-on checks for programmer errors in the entity world: a failed check prints a message
// naming the object and the fix, prefixed "entities:", and aborts (also in release builds).
#pragma once

#include <sstream>
#include <string>

namespace engine::entity_internal {

[[noreturn]] void FailCheck(const char* file, int line, const std::string& message);

/// Streams every argument into one string; only called on the failure path.
template <typename... Pieces> [[nodiscard]] std::string JoinMessage(const Pieces&... pieces) {
    std::ostringstream out;
    (out << ... << pieces);
    return out.str();
}

} // namespace engine::entity_internal

/// Asserts `condition`; the remaining arguments are streamed into the failure message.
#define TAPSTRIKE_ENTITY_CHECK(condition, ...)                                                     \
    do {                                                                                           \
        if (!(condition)) [[unlikely]]                                                             \
            ::engine::entity_internal::FailCheck(                                                  \
                __FILE__, __LINE__, ::engine::entity_internal::JoinMessage(__VA_ARGS__));          \
    } while (false)
