#pragma once
// Makes the progress records, the weapon catalog entries and the bonus table known to content files
// by their class names.

namespace engine {
class AssetTypeRegistry;
class BehaviourRegistry;
} // namespace engine

namespace game {

/// Registers PlayerData, WeaponData, BonusesLoaderConfig.
void RegisterRecordsTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
