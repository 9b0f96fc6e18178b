// Run-time copies with authoring behaviours convert at their start step.
#include "engine/entities/conversion/authoring_behaviour.h"

#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_conversion.h"

namespace engine {

void AuthoringBehaviour::StartStep() {
    if (!converted) GetEngine().Module<EntityConversion>().ConvertObject(Object());
}

} // namespace engine
