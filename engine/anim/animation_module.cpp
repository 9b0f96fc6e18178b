/*
 * Keeps weak-style references to controllers in the order they were added, advances the usable
 * ones each frame and drops dead entries after destruction.
 */
#include "engine/anim/animation_module.h"

#include "engine/anim/animation_controller.h"

#include <algorithm>

namespace engine {

void AnimationModule::Add(AnimationController& controller) {
    const Ref<AnimationController> ref(controller);
    if (std::find(controllers.begin(), controllers.end(), ref) == controllers.end())
        controllers.push_back(ref);
}

void AnimationModule::EntityUpdate(float deltaSeconds) {
    // Events may enable new controllers: those wait for the next frame.
    const std::size_t count = controllers.size();
    // Goes by index because an event fired in Advance may append to the vector, and a reallocation
    // would invalidate iterators.
    for (std::size_t i = 0; i < count; ++i) {
        AnimationController* c = controllers[i].Get();
        if (!c || !c->IsActiveAndEnabled() || c->IsBeingDestroyed()) continue;
        c->Advance(c->unscaledTime ? engine.GetTime().UnscaledDeltaTime() : deltaSeconds);
    }
}

void AnimationModule::AfterDestruction() {
    std::erase_if(controllers, [](const Ref<AnimationController>& c) { return !c.IsAlive(); });
}

} // namespace engine
