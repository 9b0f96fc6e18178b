// Registration of the advert, second-chance and roulette behaviours.
#include "game/ads/ads_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/ads/ads_manager.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/bonus_variant.h"
#include "game/ads/home_screen.h"
#include "game/ads/second_chance.h"

namespace game {

void RegisterAdsTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<AdsManager>("AdsManager");
    behaviours.Register<HomeScreen>("HomeScreen");
    behaviours.Register<SecondChance>("SecondChance");
    behaviours.Register<BonusByAds>("BonusByAds");
    behaviours.Register<BonusVariant>("BonusVariant");
}

} // namespace game
