// The decorative turner.
#include "game/weapons/just_rotate.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/time/time.h"

namespace game {

// Adds a step scaled by frame time to the Euler angles, so rotateEulers of 18 at speed 5 turns 90
// degrees per second at any frame rate.
void JustRotate::FrameStep() {
    Object().SetEulerAngles(Object().EulerAngles() + rotateEulers * speed * GetTime().DeltaTime());
}

void JustRotate::Fields(engine::FieldVisitor& v) {
    v.Field("rotateEulers", rotateEulers);
    v.Field("speed", speed);
}

} // namespace game
