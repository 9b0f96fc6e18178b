#pragma once
// The in-game screen: the level number and a progress bar that eases towards the level's
// progress.

#include "engine/core/ref.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"

namespace game {

class InGameMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::TextLabel> currentLevelText; ///< the level number, no prefix
    engine::Ref<engine::Slider> inProgressValue;     ///< the progress bar
    float currentProgress = 0.0f;                    ///< the value shown, 0..1

    // --- operations ---
    /// Shows `currentLevel` and resets the bar to 0.
    void SetParameters(int currentLevel);
    /// Moves the bar a share speed × frame time (at most all) of the way to `progress`.
    void ControlOfProgress(float progress);

    void Fields(engine::FieldVisitor& v) override;

private:
    float speed = 5.0f; ///< share of the remaining gap closed per second of frame time
};

} // namespace game
