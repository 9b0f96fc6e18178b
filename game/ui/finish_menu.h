#pragma once
// The finish screen of a won level: kills, the level just won, the money paid, and Next.

#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"

namespace game {

class FinishMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::TextLabel> killCountText; ///< "+" and the kills
    engine::Ref<engine::TextLabel> levelText;     ///< "LEVEL n COMPLETED"
    engine::Ref<engine::TextLabel> moneyText;     ///< "+" and the money

    // --- operations ---
    /// Fills the screen; called before the level counter advances, so it names the level won.
    void SetParameters(float money, int killCount);
    /// Next control: offers the bonus roulette, then moves on and asks for an interstitial
    /// advert. Ignored while the roulette is open or a move is already under way.
    void Next();

    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;
};

} // namespace game
