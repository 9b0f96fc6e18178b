// Registration of the weapon, explosive and effect behaviours and the vital-spot marker.
#include "game/weapons/weapons_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/weapons/death_blow.h"
#include "game/weapons/destroy_me.h"
#include "game/weapons/just_rotate.h"
#include "game/weapons/screen_shake.h"
#include "game/weapons/timed_removal.h"
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"

namespace game {

// Ties each class to a fixed name string in the behaviour registry, one line per class. The asset
// registry is taken but left untouched. The calls don't use one another's results, so a new
// behaviour needs just its include and one more line here.
void RegisterWeaponsTypes(engine::BehaviourRegistry& behaviours,
                          engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    // The string is spelled out separately from the class, so renaming the C++ class alone leaves
    // the registered name unchanged.
    behaviours.Register<WeaponLogic>("WeaponLogic");
    behaviours.Register<WeaponDouble>("WeaponDouble");
    behaviours.Register<TNTGrenade>("TNTGrenade");
    behaviours.Register<TNTLogic>("TNTLogic");
    behaviours.Register<DestroyMe>("DestroyMe");
    behaviours.Register<JustRotate>("JustRotate");
    behaviours.Register<TimedRemoval>("TimedRemoval");
    behaviours.Register<DeathBlow>("DeathBlow");
    behaviours.Register<ScreenShake>("ScreenShake");
}

} // namespace game
