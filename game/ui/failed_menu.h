#pragma once
// The failed screen of a lost level: "LEVEL n FAILED", fading in from transparent every time
// it is shown.

#include "engine/core/ref.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"

namespace game {

class FailedMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::TextLabel> levelInfoText; ///< "LEVEL n FAILED"
    float alphaSpeed = 5.0f;                      ///< fade-in speed, alpha per second

    // --- operations ---
    /// Return control: asks for an interstitial advert, then moves on (the same level again).
    void ReturnToMenu();

    /// True while the fade-in runs.
    [[nodiscard]] bool IsFading() const noexcept { return activate; }

    // --- hooks ---
    void WhenEnabled() override;
    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;

private:
    engine::Ref<engine::CanvasGroup> group; ///< the screen's own canvas group
    bool activate = false;                  ///< fade-in running
};

} // namespace game
