// The fatal hit's request for a second chance.
#include "game/characters/second_chance_request.h"

#include "game/ads/second_chance.h"

#include <utility>

namespace game {

void AskForSecondChance(std::function<void()> onFail, std::function<void()> onSuccess) {
    if (SecondChance* window = SecondChance::Current()) {
        window->ShowSecondChanceWindow(std::move(onFail), std::move(onSuccess));
    } else if (onFail) {
        onFail();
    }
}

} // namespace game
