// Registration of the advert behaviours and the bonus table.
#include "game/ads/advert_behaviours.h"

#include "game/ads/ads_manager.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/bonus_variant.h"
#include "game/ads/bonuses_loader_config.h"
#include "game/ads/home_screen.h"
#include "game/ads/second_chance.h"

namespace game {

// Ties each advert behaviour class to the string content files use for it, while the bonus table
// goes into the separate asset registry. The strings are lookup keys, so renaming one breaks
// content that still uses the old name.
void RegisterAdvertBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<AdsManager>("AdsManager");
    registry.Register<HomeScreen>("HomeScreen");
    registry.Register<SecondChance>("SecondChance");
    registry.Register<BonusByAds>("BonusByAds");
    registry.Register<BonusVariant>("BonusVariant");
}

void RegisterAdvertAssets(engine::AssetTypeRegistry& registry) {
    registry.Register<BonusesLoaderConfig>(std::string(BonusesLoaderConfig::AssetName));
}

} // namespace game
