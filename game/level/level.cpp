// Authored fields of the level pattern records.
#include "game/level/level.h"

#include "engine/scene/scene_object.h"
#include "game/characters/human.h"

namespace game {

// The range checks run after the visits, so they test the values just visited.
void LevelInfo::Fields(engine::FieldVisitor& v) {
    v.Field("humans", humans);
    v.Field("reachPlayerPosition", reachPlayerPosition);
    // Must start false: the arrival step that wakes the wave runs only while it is.
    v.Field("playerReach", playerReach);
    v.Field("noPauseBetweenMoves", noPauseBetweenMoves);
    v.Field("movePoints", movePoints);
    v.Field("allEnemiesKilled", allEnemiesKilled);
    v.Field("flyToNextMovePoint", flyToNextMovePoint);
    v.Field("flyYCurve", flyYCurve);
    v.Field("playerSpeed", playerSpeed);
    // A flying wave needs this above 0: at 0.5, a curve whose last key is at 1 takes 2 s.
    v.Field("speed", speed);
    v.Field("enemySpeed", enemySpeed);
    v.Field("strikeTime", strikeTime);
    v.Field("dodgeWidth", dodgeWidth);
    v.Field("comeAtOnce", comeAtOnce);
    if (enemySpeed < 0.0f)
        v.Refuse("enemySpeed", "expected a speed of 0 (the enemies' own) or more");
    if (strikeTime < 0.0f)
        v.Refuse("strikeTime", "expected seconds of 0 (the enemies' own) or more");
    if (dodgeWidth < 0.0f) v.Refuse("dodgeWidth", "expected units of 0 (walking straight) or more");
    // With 2, two enemies walk and a third is woken at a death.
    if (comeAtOnce < 0) v.Refuse("comeAtOnce", "expected a count of 0 (all at once) or more");
}

// With any of the three stops unset, the win routine counts every hostage done without moving it.
void EvacuationZone::Fields(engine::FieldVisitor& v) {
    v.Field("startEvacPos", startEvacPos);
    v.Field("moveEvacPos", moveEvacPos);
    v.Field("endEvacPos", endEvacPos);
    v.Field("curve", curve);
}

void Level::Fields(engine::FieldVisitor& v) {
    v.Field("levelLand", levelLand);
    v.Field("entityPrefabLand", entityPrefabLand);
    v.Field("levelIterations", levelIterations);
    v.Field("startPosition", startPosition);
    // While unset, the step after the last wave returns before it can win.
    v.Field("evacuationPoint", evacuationPoint);
    v.Field("evacuationZone", evacuationZone);
}

} // namespace game
