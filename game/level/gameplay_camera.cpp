// Publishes the gameplay camera.
#include "game/level/gameplay_camera.h"

#include "engine/assets/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace game {

engine::Camera* GameplayCamera::main() {
    if (!Current) return nullptr;
    if (engine::Camera* authored = Current->_main.Get()) return authored;
    // Unset: the camera the behaviour's object carries (the player's character carries its
    // camera among its children), so a placed character template needs no reference into it.
    return Current->Object().FindBehaviourInChildren<engine::Camera>();
}

void GameplayCamera::WhenCreated() {
    Current.Take(*this, GetEngine());
}

void GameplayCamera::WhenDestroyed() {
    Current.Release(*this);
}

void GameplayCamera::Fields(engine::FieldVisitor& v) {
    v.Field("_main", _main);
}

} // namespace game
