#pragma once
// The loading screen, shown while a level scene loads.

#include "engine/core/ref.h"
#include "engine/ui/slider.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"

namespace game {

class LoaderMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::TextLabel> progressText; ///< the percentage, "46%"

    /// Shows `progress` (0..1) on the bar and as a whole percentage.
    void UpgradeProgressInfo(float progress);

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
