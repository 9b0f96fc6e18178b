// Registration of the progress records, the weapon catalog entries and the bonus table.
#include "game/records/records_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/records/bonuses_loader_config.h"
#include "game/records/player_data.h"
#include "game/records/weapon_data.h"

namespace game {

void RegisterRecordsTypes(engine::BehaviourRegistry& /*behaviours: none of its own*/,
                          engine::AssetTypeRegistry& assets) {
    assets.Register<PlayerData>("PlayerData");
    assets.Register<WeaponData>("WeaponData");
    assets.Register<BonusesLoaderConfig>(std::string(BonusesLoaderConfig::AssetName));
}

} // namespace game
