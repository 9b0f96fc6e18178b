// The finish screen's texts and its Next control.
#include "game/ui/finish_menu.h"

#include "game/ads/ads_manager.h"
#include "game/core/game_core.h"
#include "game/ui/number_format.h"

namespace game {

void FinishMenu::SetParameters(float money, int killCount) {
    killCountText->SetText("+" + FormatInteger(killCount));
    if (GameCore::instance && GameCore::instance->playerData) {
        levelText->SetText("LEVEL " + FormatInteger(GameCore::instance->playerData->levelProgress + 1) + " COMPLETED");
    }
    moneyText->SetText("+" + FormatGeneralFloat(money));
}

void FinishMenu::Next() {
    // Proceed first, then the advert (the failed screen asks in the other order).
    if (GameCore::instance) GameCore::instance->ProceedToNextLevel();
    if (AdsManager* ads = AdsManager::Current()) ads->TryShowInterstitial("", -1, "", -1, "", false, "");
}

void FinishMenu::Fields(engine::FieldVisitor& v) {
    v.Field("killCountText", killCountText);
    v.Field("levelText", levelText);
    v.Field("moneyText", moneyText);
}

void FinishMenu::Operations(engine::OperationList& list) {
    Menu::Operations(list);
    list.Add("Next", [this] { Next(); });
}

}  // namespace game
