// Small components shared by the entity-world tests.
#pragma once

#include "engine/entities/builtin_components.h"
#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"

namespace engine::test {

struct Position {
    float X = 0;
    float Y = 0;
};
struct Velocity {
    float X = 0;
    float Y = 0;
};
struct Health {
    int Points = 0;
};
struct SleepingTag {};

/// A component with entity fields: one inside the copied group, one pointing outside it.
struct Link {
    Entity Target;
    Entity Other;
    static void RemapEntities(Link& link, const EntityRemapper& remap) {
        remap(link.Target);
        remap(link.Other);
    }
};

/// A buffer component of plain values.
struct Path : Buffer<float> {};

} // namespace engine::test
