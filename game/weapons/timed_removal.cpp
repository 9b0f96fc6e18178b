// Self-removal of effect and emoji copies.
#include "game/weapons/timed_removal.h"

#include "engine/scene/scene_object.h"

namespace game {

void TimedRemoval::StartStep() {
    if (seconds > 0.0f) Object().Destroy(seconds);
}

void TimedRemoval::Fields(engine::FieldVisitor& v) {
    v.Field("seconds", seconds);
}

} // namespace game
