// Registration of the advert behaviours.
#include "game/ads/advert_behaviours.h"

#include "game/ads/ads_manager.h"
#include "game/ads/home_screen.h"

namespace game {

void RegisterAdvertBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<AdsManager>("AdsManager");
    registry.Register<HomeScreen>("HomeScreen");
}

} // namespace game
