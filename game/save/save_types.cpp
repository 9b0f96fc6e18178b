// Registration of the save.
#include "game/save/save_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/save/save_manager.h"

namespace game {

void RegisterSaveTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<SaveManager>("SaveManager");
}

} // namespace game
