// Registration of the analytics behaviours.
#include "game/analytics/analytics_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/analytics/gameplay_analytics.h"
#include "game/analytics/social_sdk_starter.h"

namespace game {

void RegisterAnalyticsTypes(engine::BehaviourRegistry& behaviours,
                            engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<GameplayAnalytics>("GameplayAnalytics");
    behaviours.Register<SocialSdkStarter>("SocialSdkStarter");
}

} // namespace game
