#pragma once
// The authored description of a level pattern: its land, start pose, waves (iterations) and the
// path along which the hostages leave. Nested in LevelController's authored fields.

#include "engine/assets/animation_curve.h"
#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class Human;

/// One wave: its characters, the stop from which the player faces them and the way on.
struct LevelInfo {
    std::vector<engine::Ref<Human>> humans; ///< enemies and hostages; the dead stay listed
    engine::Ref<engine::SceneObject> reachPlayerPosition; ///< the stop facing this wave
    bool playerReach = false;         ///< run time: the player has arrived at the stop
    bool noPauseBetweenMoves = false; ///< the pause after the next wave is cleared is 0 s, else 1 s
    std::vector<engine::Ref<engine::SceneObject>> movePoints; ///< walked in order once cleared
    bool allEnemiesKilled = false;    ///< run time: no enemy of the wave is alive
    bool flyToNextMovePoint = false;  ///< after the move points, fly to the next wave's stop
    engine::AnimationCurve flyYCurve; ///< height added over the flight parameter
    float playerSpeed = 0.0f;         ///< filled with the player's speed at set-up where <= 0
    float speed = 0.0f;               ///< growth of the flight parameter, per second
    // What makes the wave hard; each 0 leaves the enemies as their templates and placements are.
    float enemySpeed = 0.0f; ///< walking speed given to every enemy of the wave at set-up
    float strikeTime = 0.0f; ///< seconds within reach before the blow, given at set-up
    float dodgeWidth = 0.0f; ///< units each enemy of the wave weaves aside while it walks
    int comeAtOnce = 0;      ///< how many enemies walk at a time; the next sets off at a death

    void Fields(engine::FieldVisitor& v);
};

/// The hostages' way out: placed at the start, walk to the flight start, fly to the end.
struct EvacuationZone {
    engine::Ref<engine::SceneObject> startEvacPos; ///< where each hostage is put first
    engine::Ref<engine::SceneObject> moveEvacPos;  ///< walked to; where the flight starts
    engine::Ref<engine::SceneObject> endEvacPos;   ///< where the flight ends; the walker faces it
    engine::AnimationCurve curve;                  ///< height added over the flight parameter

    void Fields(engine::FieldVisitor& v);
};

/// A complete level pattern.
struct Level {
    engine::Ref<engine::SceneObject>
        levelLand;                          ///< kept (and activated) only for the pattern played
    engine::TemplateRef entityPrefabLand;   ///< entity-world floor, may be empty
    std::vector<LevelInfo> levelIterations; ///< the waves, in play order
    engine::Ref<engine::SceneObject> startPosition;   ///< the player's start pose
    engine::Ref<engine::SceneObject> evacuationPoint; ///< reaching it after the last wave wins
    EvacuationZone evacuationZone;

    void Fields(engine::FieldVisitor& v);
};

} // namespace game
