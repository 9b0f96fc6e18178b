#pragma once
// The finish screen of a won level: kills, the level just won, the money paid, and Next.

#include "engine/core/ref.h"
#include "engine/ui/text_label.h"
#include "game/ui/menu.h"
#include "game/ui/screen_motion.h"

namespace game {

class FinishMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::TextLabel> killCountText; ///< "+" and the kills
    engine::Ref<engine::TextLabel> levelText;     ///< "LEVEL n COMPLETED"
    engine::Ref<engine::TextLabel> moneyText;     ///< "+" and the money
    /// The player's coins, counting up from before the win to after it (may be unset).
    engine::Ref<CountingLabel> coinTotal;
    engine::Ref<ConfettiBurst> confetti; ///< thrown when the screen is filled (may be unset)

    // --- operations ---
    /// Fills the screen; called before the level counter advances, so it names the level won
    /// (and before the money is paid, so the coin total counts up from what the player had).
    void SetParameters(float money, int killCount);
    /// Next control: offers the bonus roulette, then moves on and asks for an interstitial
    /// advert. Ignored while the roulette is open or a move is already under way.
    void Next();

    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;
};

} // namespace game
