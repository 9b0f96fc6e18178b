// System base: context access and the run condition.
#include "engine/entities/system.h"

namespace engine {

// Decides before a step whether a system has to run, remembering a false condition until its
// change count moves, and gives derived systems checked access to their world.
System::~System() = default;

bool System::ShouldRun() const {
    if (runCondition == nullptr) return true;
    if (world == nullptr) return false;
    const std::uint64_t changes = conditionChanges(*world);
    if (knownIdle && changes == idleSince) return false;
    const bool runs = runCondition(*world);
    // Only a false result is cached; a true condition is evaluated again at the next check.
    knownIdle = !runs;
    idleSince = changes;
    return runs;
}

World& System::GetWorld() const {
    ENGINE_ASSERT(world != nullptr, "System::GetWorld called before the system joined a world; "
                                    "reach the world from Created, not the constructor");
    return *world;
}

} // namespace engine
