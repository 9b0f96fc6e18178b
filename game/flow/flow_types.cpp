// Registration of the game flow.
#include "game/flow/flow_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/flow/game_core.h"

namespace game {

void RegisterFlowTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<GameCore>("GameCore");
}

} // namespace game
