// Publishes the gameplay camera.
#include "game/core/gameplay_camera.h"

namespace game {

GameplayCamera* GameplayCamera::Current = nullptr;

void GameplayCamera::WhenCreated() { Current = this; }

void GameplayCamera::WhenDestroyed() {
    if (Current == this) Current = nullptr;
}

void GameplayCamera::Fields(engine::FieldVisitor&) {}

}  // namespace game
