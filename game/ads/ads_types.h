#pragma once
// Makes the advert, second-chance and roulette behaviours known to content files by their class
// names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers AdsManager, HomeScreen, SecondChance, BonusByAds, BonusVariant.
void RegisterAdsTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
