// System base: context access and the run condition.
#include "engine/entities/system.h"

namespace engine {

System::~System() = default;

bool System::ShouldRun() const {
    return runCondition == nullptr || (world != nullptr && runCondition(*world));
}

World& System::GetWorld() const {
    ENGINE_ASSERT(world != nullptr, "System::GetWorld called before the system joined a world; "
                                    "reach the world from Created, not the constructor");
    return *world;
}

} // namespace engine
