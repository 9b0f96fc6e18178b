// Failure path of TAPSTRIKE_ENTITY_CHECK.
#include "engine/entities/entity_check.h"

#include <cstdio>
#include <cstdlib>

namespace engine::entity_internal {

// Flushes the message and source position to stderr before aborting; it never returns, so callers
// need no recovery path.
void FailCheck(const char* file, int line, const std::string& message) {
    std::fprintf(stderr, "entities: %s (%s:%d)\n", message.c_str(), file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace engine::entity_internal
