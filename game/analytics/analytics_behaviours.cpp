// Registration of the analytics behaviours.
#include "game/analytics/analytics_behaviours.h"

#include "game/analytics/gameplay_analytics.h"
#include "game/analytics/social_sdk_starter.h"

namespace game {

// Binds two behaviour classes to the strings content files use, so renaming a string cuts off
// content still holding the old one.
void RegisterAnalyticsBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<GameplayAnalytics>("GameplayAnalytics");
    registry.Register<SocialSdkStarter>("SocialSdkStarter");
}

} // namespace game
