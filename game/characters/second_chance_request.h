#pragma once
// How a fatal hit on the player's character or a hostage reaches the second-chance window.

#include "game/records/links.h"

#include <functional>

namespace game {

/// Hands the hit's two outcomes to the second-chance window (SecondChanceOffer::current), which
/// runs exactly one of them, or neither while it is already open. Without a window there is no
/// second chance: the hit takes effect at once (`onFail` runs now).
void AskForSecondChance(std::function<void()> onFail, std::function<void()> onSuccess);
/// The same, saying what was struck (the window names the cause and marks the character).
void AskForSecondChance(const FatalHit& hit, std::function<void()> onFail,
                        std::function<void()> onSuccess);

} // namespace game
