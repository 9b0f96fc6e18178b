// Printing of entity handles for logs and assertion messages.
#include "engine/entities/entity.h"

#include <ostream>

namespace engine {

std::string ToString(Entity entity) {
    if (entity.IsNull()) return "Entity(null)";
    if (entity.IsPlaceholder()) return "Entity(placeholder " + std::to_string(entity.Index) + ")";
    return "Entity(" + std::to_string(entity.Index) + ":" + std::to_string(entity.Generation) + ")";
}

std::ostream& operator<<(std::ostream& out, Entity entity) {
    return out << ToString(entity);
}

} // namespace engine
