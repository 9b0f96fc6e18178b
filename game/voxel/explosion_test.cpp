// Test explosions on a tap.
#include "game/voxel/explosion_test.h"

#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/input/pointer_input.h"
#include "game/voxel/explosion_components.h"

namespace game {

// Polls for a tap each frame and files one request when there is one. An injected pointer source
// takes precedence over the engine's input module, which is then not consulted.
bool ExplosionTest::TappedThisFrame() const {
    if (pointerWentDown) return pointerWentDown();
    return GetEngine().Module<engine::PointerInput>().WentDown();
}

void ExplosionTest::FrameStep() {
    if (!TappedThisFrame()) return;
    engine::Engine& engine = GetEngine();
    engine::Random& random = engine.GetRandom();
    // Separate statements: the draws must happen in this order.
    ExplosionEvent request;
    request.IsCivilian = false;
    // Centres the draw on zero and doubles it: 0.75 gives 0.5, and 0.5 gives 0.
    request.Position.x = (random.Value() - 0.5f) * 2.0f;
    request.Position.z = (random.Value() - 0.5f) * 2.0f;
    request.RotationY = random.Range(0.0f, 360.0f);
    request.Scale = 1.0f;
    RequestExplosion(engine.Module<engine::EntityWorldModule>().GetWorld(), request);
}

} // namespace game
