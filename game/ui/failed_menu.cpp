// The failed screen's label, its fade-in and its return control.
#include "game/ui/failed_menu.h"

#include "engine/scene/scene_object.h"
#include "engine/time/time.h"
#include "game/ads/ads_manager.h"
#include "game/records/links.h"
#include "game/ui/number_format.h"

#include <algorithm>

namespace game {

void FailedMenu::WhenEnabled() {
    if (GameRecords::current && GameRecords::current->Progress() && levelInfoText.IsAlive()) {
        levelInfoText->SetText("LEVEL " +
                               FormatInteger(GameRecords::current->Progress()->levelProgress + 1) +
                               " FAILED");
    }
    // Every showing fades in again from transparent.
    group = Object().FindBehaviour<engine::CanvasGroup>();
    if (group.IsAlive()) group->alpha = 0.0f;
    activate = true;
}

void FailedMenu::FrameStep() {
    if (!activate) return;
    if (!group.IsAlive()) {
        activate = false;
        return;
    }
    group->alpha = std::min(group->alpha + GetTime().DeltaTime() * alphaSpeed, 1.0f);
    if (group->alpha >= 1.0f) activate = false;
}

void FailedMenu::ReturnToMenu() {
    // The advert first, then the move (the finish screen asks in the other order).
    if (AdsManager* ads = AdsManager::Current())
        ads->TryShowInterstitial("", -1, "", -1, "", false, "");
    if (GameFlow* flow = GameFlow::current) flow->ProceedToNextLevel();
}

void FailedMenu::Fields(engine::FieldVisitor& v) {
    v.Field("levelInfoText", levelInfoText);
    v.Field("alphaSpeed", alphaSpeed);
}

void FailedMenu::Operations(engine::OperationList& list) {
    Menu::Operations(list);
    list.Add("ReturnToMenu", [this] { ReturnToMenu(); });
}

} // namespace game
