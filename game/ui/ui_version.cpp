// The version label's text.
#include "game/ui/ui_version.h"

#include "game/ui/number_format.h"

namespace game {

// Composes the label's text in StartStep alone, so a versionNumber changed later does not reach
// the screen.
void UIVersion::StartStep() {
    if (versionText.IsAlive())
        versionText->SetText("#" + FormatGeneralFloat(versionNumber) + " version");
}

void UIVersion::Fields(engine::FieldVisitor& v) {
    v.Field("versionNumber", versionNumber);
    v.Field("versionText", versionText);
}

} // namespace game
