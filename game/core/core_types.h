#pragma once
// Makes the game-flow behaviours and the progress records known to content files by their
// class names.

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"

namespace game {

/// Registers the behaviours GameCore and GameplayCamera, and the assets PlayerData and
/// WeaponData. (WorldData and LevelData are nested in GameCore's fields, not assets.)
void RegisterCoreTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets);

} // namespace game
