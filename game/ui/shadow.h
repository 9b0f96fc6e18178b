#pragma once
// The full-screen fade overlay. Its animation controller's bool parameter "shadow" plays the
// covering fade (true) or the uncovering fade (false); the clips' end events ToShadowDone and
// OnShadowEnd tell when the screen is fully covered and uncovered again. While covering or
// covered it takes the taps, so nothing beneath is pressed during a load.

#include "engine/anim/animation_controller.h"
#include "engine/anim/operation_list.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/canvas_group.h"

namespace game {

class Shadow final : public engine::Behaviour, public engine::OperationProvider {
public:
    /// True while the overlay fully covers the screen (changed only by the clips' events).
    bool isInShadowNow = false;

    /// Starts covering (hide true) or uncovering (false) the screen.
    void SetShadow(bool hide);

    // --- the clips' events ---
    void ToShadowDone();
    void OnShadowEnd();

    // --- hooks ---
    void StartStep() override;
    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;

private:
    /// The overlay's own controller, taken before the first frame (or at the first request).
    engine::AnimationController* Anim();
    void BlockTaps(bool block);

    engine::Ref<engine::AnimationController> anim;
};

} // namespace game
