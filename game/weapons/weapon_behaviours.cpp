// Registration of the weapon and explosive behaviours.
#include "game/weapons/weapon_behaviours.h"

#include "game/weapons/destroy_me.h"
#include "game/weapons/just_rotate.h"
#include "game/weapons/timed_removal.h"
#include "game/weapons/tnt_grenade.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"

namespace game {

// Fills the registry it is handed, pairing each class with a string key. The classes meet at run
// time through lookups on scene objects: WeaponLogic finds TNTGrenade and TNTLogic that way, and a
// blast finds its DestroyMe.
void RegisterWeaponBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<WeaponLogic>("WeaponLogic");
    registry.Register<WeaponDouble>("WeaponDouble");
    registry.Register<TNTGrenade>("TNTGrenade");
    registry.Register<TNTLogic>("TNTLogic");
    registry.Register<DestroyMe>("DestroyMe");
    registry.Register<JustRotate>("JustRotate");
    registry.Register<TimedRemoval>("TimedRemoval");
}

} // namespace game
