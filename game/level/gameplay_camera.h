#pragma once
// Publishes the camera through which the level is seen and tapped: taps become rays through it
// and the aim hint is placed at its screen position of a world point.

#include "engine/core/ref.h"
#include "engine/render_data/camera.h"
#include "engine/scene/behaviour.h"
#include "game/records/instance_slot.h"

namespace game {

class GameplayCamera final : public engine::Behaviour {
public:
    /// Set when its object is created, cleared when it goes.
    static inline InstanceSlot<GameplayCamera> Current{"GameplayCamera::Current"};

    /// The gameplay camera: Current's authored camera, or when none is set the first camera on
    /// its object or its active children; nullptr when there is no gameplay camera.
    [[nodiscard]] static engine::Camera* main();

    /// Points the gameplay camera at `camera` (the content sets it; tests and tools may too).
    void SetCamera(engine::Camera* camera) { _main = camera; }

    // --- hooks ---
    void WhenCreated() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Camera>
        _main; ///< authored: the camera of the player's character (may be unset)
};

} // namespace game
