// Fading and restoring a roulette tile.
#include "game/ads/bonus_variant.h"

namespace game {

// Both public calls share one setter that writes an absolute alpha, so hiding twice fades no
// further and restoring needs no remembered value. A picture authored half transparent therefore
// comes back fully opaque.
void BonusVariant::HideContent() {
    SetContentAlpha(hideFactor);
}

void BonusVariant::UnhideContent() {
    SetContentAlpha(1.0f);
}

void BonusVariant::SetContentAlpha(float alpha) {
    for (const auto& image : contentImages) {
        if (image) image->SetAlpha(alpha);
    }
    for (const auto& text : contentTexts) {
        if (text) text->SetAlpha(alpha);
    }
}

void BonusVariant::Fields(engine::FieldVisitor& v) {
    v.Field("contentImages", contentImages);
    v.Field("contentTexts", contentTexts);
}

} // namespace game
