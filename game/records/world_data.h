#pragma once
// The world table: worlds of levels, each level naming the scene that holds it, its pattern and
// the money it pays. Nested in GameCore's authored fields; constant for the run.

#include "engine/assets/field_visitor.h"

#include <vector>

namespace game {

/// One level of a world.
struct LevelData {
    int sceneID = 0;        ///< build index of the level scene; never the base scene (0)
    int levelPatternID = 0; ///< pattern index in that scene's LevelController; read by the aim hint
    int moneyDrop = 550;    ///< paid on a win, shown on the finish screen

    void Fields(engine::FieldVisitor& v) {
        v.Field("sceneID", sceneID);
        // The base scene is already loaded: a level "in" it would load the base scene again and
        // again, each time under a new copy of the game.
        if (sceneID < 1) v.Refuse("sceneID", "the build index of a level scene (1 or more)");
        v.Field("levelPatternID", levelPatternID);
        v.Field("moneyDrop", moneyDrop);
    }
};

/// One world: its levels in play order. The win bookkeeping wraps at the number of levels.
struct WorldData {
    std::vector<LevelData> levels;

    void Fields(engine::FieldVisitor& v) { v.Field("levels", levels); }
};

} // namespace game
