// The fade overlay: its "shadow" parameter and its clips' end events.
#include "game/ui/shadow.h"

#include "engine/scene/scene_object.h"

namespace game {

// Drives a two-way fade through one bool parameter and lets the clips' end events, exposed as
// named operations, finish the state change. Taps are blocked as soon as covering starts but
// released only in OnShadowEnd, so they stay blocked throughout the uncovering fade.
void Shadow::StartStep() {
    Anim();
}

engine::AnimationController* Shadow::Anim() {
    // Looked up again whenever the cached reference is no longer alive.
    if (!anim.IsAlive()) anim = Object().FindBehaviour<engine::AnimationController>();
    return anim.Get();
}

void Shadow::SetShadow(bool hide) {
    if (hide) BlockTaps(true);
    if (engine::AnimationController* controller = Anim()) controller->SetBool("shadow", hide);
}

void Shadow::ToShadowDone() {
    isInShadowNow = true;
}

void Shadow::OnShadowEnd() {
    isInShadowNow = false;
    BlockTaps(false);
}

void Shadow::BlockTaps(bool block) {
    if (auto* group = Object().FindBehaviour<engine::CanvasGroup>()) group->blocksPointer = block;
}

void Shadow::Fields(engine::FieldVisitor& /*v*/) {}

void Shadow::Operations(engine::OperationList& list) {
    list.Add("ToShadowDone", [this] { ToShadowDone(); });
    list.Add("OnShadowEnd", [this] { OnShadowEnd(); });
}

} // namespace game
