// Forwards the throw animation's event to the player's character.
#include "game/characters/throw_gun.h"

#include "engine/scene/scene_object.h"
#include "game/characters/player.h"

namespace game {

void ThrowGun::StartStep() {
    player = Object().FindBehaviourInParents<Player>();
}

void ThrowGun::IAmThrowingAnim() {
    if (Player* target = player.Get()) target->ThrowWeaponAnimationRequired();
}

void ThrowGun::Operations(engine::OperationList& list) {
    list.Add("IAmThrowingAnim", [this] { IAmThrowingAnim(); });
}

} // namespace game
