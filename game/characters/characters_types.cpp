// Registration of the character behaviours.
#include "game/characters/characters_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/characters/enemy.h"
#include "game/characters/hostage.h"
#include "game/characters/human.h"
#include "game/characters/kill_zone.h"
#include "game/characters/player.h"
#include "game/characters/throw_gun.h"

namespace game {

// Binds six character classes to their content names through the behaviour registry the caller
// passes in; the asset registry is left untouched. A new character class needs its own line here,
// with its header included, before this function makes its name known.
void RegisterCharactersTypes(engine::BehaviourRegistry& behaviours,
                             engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<Human>("Human");
    behaviours.Register<Enemy>("Enemy");
    behaviours.Register<KillZone>("KillZone");
    behaviours.Register<Hostage>("Hostage");
    behaviours.Register<Player>("Player");
    behaviours.Register<ThrowGun>("ThrowGun");
}

} // namespace game
