// The finish screen's texts and its Next control.
#include "game/ui/finish_menu.h"

#include "game/ads/ads_manager.h"
#include "game/ads/bonus_by_ads.h"
#include "game/records/links.h"
#include "game/ui/number_format.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace game {

void FinishMenu::SetParameters(float money, int killCount) {
    killCountText->SetText("+" + FormatInteger(killCount));
    if (GameRecords::current && GameRecords::current->Progress()) {
        levelText->SetText("LEVEL " +
                           FormatInteger(GameRecords::current->Progress()->levelProgress + 1) +
                           " COMPLETED");
    }
    moneyText->SetText("+" + FormatGeneralFloat(money));
    if (coinTotal && GameRecords::current && GameRecords::current->Progress()) {
        const int before = GameRecords::current->Progress()->currentMoney;
        // The books stop at the top of the counter on a win; so does the count.
        const std::int64_t after = std::clamp<std::int64_t>(
            std::int64_t{before} + static_cast<std::int64_t>(money),
            std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        coinTotal->CountUp(before, static_cast<int>(after));
    }
    if (confetti) confetti->Play();
}

namespace {

/// Next's own path: proceed first, then the advert (the failed screen asks in the other order).
void ProceedAndAskForInterstitial() {
    if (GameFlow* flow = GameFlow::current) flow->ProceedToNextLevel();
    if (AdsManager* ads = AdsManager::Current())
        ads->TryShowInterstitial("", -1, "", -1, "", false, "");
}

} // namespace

void FinishMenu::Next() {
    // One offer per won level: presses while the roulette is open or the move is under way
    // would otherwise count as further (skipped) offers.
    BonusByAds* roulette = BonusByAds::Current();
    if (roulette && roulette->IsOpen()) return;
    if (GameFlow::current && GameFlow::current->MovingToNextLevel()) return;
    // The roulette runs the path once it is done with: at once when the offer is skipped, when
    // the player closes it, or after a roll (whose bonus then serves the next level).
    if (roulette) {
        roulette->ShowBonusesWindow(ProceedAndAskForInterstitial);
    } else {
        ProceedAndAskForInterstitial();
    }
}

void FinishMenu::Fields(engine::FieldVisitor& v) {
    v.Field("killCountText", killCountText);
    v.Field("levelText", levelText);
    v.Field("moneyText", moneyText);
    v.Field("coinTotal", coinTotal);
    v.Field("confetti", confetti);
}

void FinishMenu::Operations(engine::OperationList& list) {
    Menu::Operations(list);
    list.Add("Next", [this] { Next(); });
}

} // namespace game
