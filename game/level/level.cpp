// Authored fields of the level pattern records.
#include "game/level/level.h"

#include "engine/scene/scene_object.h"
#include "game/characters/human.h"

namespace game {

void LevelInfo::Fields(engine::FieldVisitor& v) {
    v.Field("humans", humans);
    v.Field("reachPlayerPosition", reachPlayerPosition);
    v.Field("playerReach", playerReach);
    v.Field("noPauseBetweenMoves", noPauseBetweenMoves);
    v.Field("movePoints", movePoints);
    v.Field("allEnemiesKilled", allEnemiesKilled);
    v.Field("flyToNextMovePoint", flyToNextMovePoint);
    v.Field("flyYCurve", flyYCurve);
    v.Field("playerSpeed", playerSpeed);
    v.Field("speed", speed);
}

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
    v.Field("evacuationPoint", evacuationPoint);
    v.Field("evacuationZone", evacuationZone);
}

} // namespace game
