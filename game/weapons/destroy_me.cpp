// The blast effect's timer.
#include "game/weapons/destroy_me.h"

#include "engine/scene/scene_object.h"

namespace game {

void DestroyMe::DestroyThis(float timer) {
    Object().Destroy(timer);
}

} // namespace game
