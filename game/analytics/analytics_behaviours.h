#pragma once
// Makes the analytics behaviours known to content files by their class names.

#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers GameplayAnalytics and SocialSdkStarter.
void RegisterAnalyticsBehaviours(engine::BehaviourRegistry& registry);

} // namespace game
