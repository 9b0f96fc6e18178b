#pragma once
// One tile of the bonus roulette (its icon and caption). The roll fades the tiles it did not
// choose and brings them back when it ends.

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"

#include <vector>

namespace game {

class BonusVariant final : public engine::Behaviour {
public:
    // --- authored ---
    std::vector<engine::Ref<engine::Image>> contentImages;    ///< the tile's pictures
    std::vector<engine::Ref<engine::TextLabel>> contentTexts; ///< the tile's captions

    // --- operations ---
    /// Sets every picture's and caption's alpha to hideFactor, keeping their colours; entries
    /// that are empty or gone are skipped.
    void HideContent();
    /// Sets them back to full alpha.
    void UnhideContent();

    [[nodiscard]] float HideFactor() const noexcept { return hideFactor; }

    void Fields(engine::FieldVisitor& v) override;

private:
    void SetContentAlpha(float alpha);

    float hideFactor = 0.3f; ///< alpha of a faded tile; fixed, not authored
};

} // namespace game
