// Publishes the gameplay camera.
#include "game/core/gameplay_camera.h"

#include "engine/assets/field_visitor.h"

namespace game {

// Publishes the latest created GameplayCamera through a static pointer, cleared only by the object
// it still points to. Callers of main() must expect nullptr when none is published.
GameplayCamera* GameplayCamera::Current = nullptr;

engine::Camera* GameplayCamera::main() { return Current ? Current->_main.Get() : nullptr; }

void GameplayCamera::WhenCreated() { Current = this; }

void GameplayCamera::WhenDestroyed() {
    if (Current == this) Current = nullptr;
}

void GameplayCamera::Fields(engine::FieldVisitor& v) { v.Field("_main", _main); }

}  // namespace game
