// The fatal hit's request for a second chance.
#include "game/characters/second_chance_request.h"

#include "game/records/links.h"

#include <utility>

namespace game {

// Passes a fatal hit's two outcomes to the window now published, moving both callbacks into it.
// With no window the failure callback runs before the call returns, if it holds a function, and
// the success callback is dropped.
void AskForSecondChance(std::function<void()> onFail, std::function<void()> onSuccess) {
    if (SecondChanceOffer* window = SecondChanceOffer::current) {
        window->ShowSecondChanceWindow(std::move(onFail), std::move(onSuccess));
    } else if (onFail) {
        onFail();
    }
}

void AskForSecondChance(const FatalHit& hit, std::function<void()> onFail,
                        std::function<void()> onSuccess) {
    if (SecondChanceOffer* window = SecondChanceOffer::current) {
        window->ShowSecondChanceWindowFor(hit, std::move(onFail), std::move(onSuccess));
    } else if (onFail) {
        onFail();
    }
}

} // namespace game
