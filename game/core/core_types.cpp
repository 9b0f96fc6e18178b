// Registration of the game-flow types.
#include "game/core/core_types.h"

#include "game/core/game_core.h"
#include "game/core/gameplay_camera.h"
#include "game/core/player_data.h"
#include "game/core/weapon_data.h"

namespace game {

// Ties each name a content file may use to the class behind it. The strings are that contract:
// changing one breaks the files that still use it.
void RegisterCoreTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    behaviours.Register<GameCore>("GameCore");
    behaviours.Register<GameplayCamera>("GameplayCamera");
    assets.Register<PlayerData>("PlayerData");
    assets.Register<WeaponData>("WeaponData");
}

} // namespace game
