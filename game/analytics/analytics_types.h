#pragma once
// Makes the analytics behaviours known to content files by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers GameplayAnalytics, SocialSdkStarter.
void RegisterAnalyticsTypes(engine::BehaviourRegistry& behaviours,
                            engine::AssetTypeRegistry& assets);

} // namespace game
