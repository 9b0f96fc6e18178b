// The loading screen's bar and percentage.
#include "game/ui/loader_menu.h"

#include "game/ui/number_format.h"

namespace game {

void LoaderMenu::UpgradeProgressInfo(float progress) {
    progressSlider->SetValue(progress);
    progressText->SetText(FormatFixed0(progress * 100.0f) + "%");
}

void LoaderMenu::Fields(engine::FieldVisitor& v) {
    v.Field("progressSlider", progressSlider);
    v.Field("progressText", progressText);
}

} // namespace game
