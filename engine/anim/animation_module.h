#pragma once
// Advances every active, enabled animation controller once per frame, after the frame steps and
// timed routines and before the after-frame steps (the module hook of phase 6), in the order the
// controllers were first enabled. Controllers with unscaledTime advance by real time.

#include "engine/core/engine.h"

#include <vector>

namespace engine {

class AnimationController;

class AnimationModule final : public EngineModule {
public:
    explicit AnimationModule(Engine& engine) : engine(engine) {}

    /// Called by a controller when it is enabled; a controller is listed once.
    void Add(AnimationController& controller);

    void EntityUpdate(float deltaSeconds) override;
    void AfterDestruction() override;

private:
    Engine& engine;
    std::vector<Ref<AnimationController>> controllers;
};

} // namespace engine
