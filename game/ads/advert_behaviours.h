#pragma once
// Makes the advert behaviours and the bonus table known to content files by their class names.

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers AdsManager, HomeScreen, SecondChance, BonusByAds and BonusVariant.
void RegisterAdvertBehaviours(engine::BehaviourRegistry& registry);
/// Registers the bonus table record "BonusesLoaderConfig" (its rows name WeaponData assets,
/// which the core types register).
void RegisterAdvertAssets(engine::AssetTypeRegistry& registry);

} // namespace game
