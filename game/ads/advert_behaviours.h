#pragma once
// Makes the advert behaviours known to content files by their class names.

#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers AdsManager and HomeScreen.
void RegisterAdvertBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
