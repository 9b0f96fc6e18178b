// Registration of the character behaviours.
#include "game/characters/character_behaviours.h"

#include "game/characters/death_blow.h"
#include "game/characters/enemy.h"
#include "game/characters/hostage.h"
#include "game/characters/human.h"
#include "game/characters/kill_zone.h"
#include "game/characters/player.h"
#include "game/characters/throw_gun.h"

namespace game {

// Binds the character classes to the strings by which content files name them. Each template
// argument picks the class and the string is its key, so a renamed class keeps working with
// existing content while its string stays.
void RegisterCharacterBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<Human>("Human");
    registry.Register<DeathBlow>("DeathBlow");
    registry.Register<Enemy>("Enemy");
    registry.Register<KillZone>("KillZone");
    registry.Register<Hostage>("Hostage");
    registry.Register<Player>("Player");
    registry.Register<ThrowGun>("ThrowGun");
}

} // namespace game
