// The entity world module starts its world with the entity physics.
#include "engine/entities/conversion/entity_world_module.h"

#include "engine/entities/conversion/debris_physics_system.h"

namespace engine {

EntityWorldModule::EntityWorldModule(Engine& engine)
    : engine(engine),
      physics(&world.AddSystem<DebrisPhysicsSystem>(DebrisWorldDef{}, &engine.GetLog())) {}

} // namespace engine
