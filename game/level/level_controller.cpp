// Runs one level scene.
#include "game/level/level_controller.h"

#include "engine/assets/field_visitor.h"
#include "engine/scene/scene_object.h"

namespace game {

LevelController* LevelController::instance = nullptr;

void LevelController::WhenCreated() {
    instance = this;
    startGame = false;
}

void LevelController::StartStep() {}

void LevelController::AfterFrameStep() {}

void LevelController::WhenDestroyed() {
    if (instance == this) instance = nullptr;
}

void LevelController::Fields(engine::FieldVisitor& v) {
    v.Field("startGame", startGame);
    v.Field("levels", levels);
    v.Field("currentLevel", currentLevel);
}

Level& LevelController::CurrentPattern() {
    ENGINE_ASSERT(currentLevel >= 0 && currentLevel < static_cast<int>(levels.size()),
                  "LevelController on '{}': pattern {} is not among its {} levels; author one "
                  "pattern per level of the world", Object().Name(), currentLevel, levels.size());
    return levels[static_cast<std::size_t>(currentLevel)];
}

}  // namespace game
