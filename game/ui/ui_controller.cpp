// Opening and closing the screens, and the money labels.
#include "game/ui/ui_controller.h"

#include "engine/scene/scene_object.h"
#include "game/core/game_core.h"
#include "game/ui/number_format.h"

namespace game {

UIController* UIController::instance = nullptr;

void UIController::WhenCreated() {
    instance = this;
}

void UIController::StartStep() {
    MainMenu(false);
}

void UIController::WhenDestroyed() {
    if (instance == this) instance = nullptr;
}

void UIController::MainMenu(bool open) {
    mainMenu->OpenCloseMenu(open);
    // The level's hint routine may have shown the hint; a closed menu never leaves it up.
    if (!open) mainMenu->TargetingAimHelper(engine::Vec3(0.0f), false);
}

void UIController::GameplayMenu(bool open) {
    inGameMenu->OpenCloseMenu(open);
    if (versionText.IsAlive()) versionText->SetEnabled(!open);
}

void UIController::FinishMenu(bool open) {
    finishMenu->OpenCloseMenu(open);
}

void UIController::FailedMenu(bool open) {
    failedMenu->OpenCloseMenu(open);
}

void UIController::NewWeaponMenu(bool open) {
    newWeaponMenu->OpenCloseMenu(open);
}

void UIController::PreferencesMenu(bool open) {
    prefsMenu->Object().SetActive(open);
}

void UIController::ArsenalMenu(bool /*open*/) {}
void UIController::LootboxOpenMenu(bool /*open*/) {}
void UIController::NewGunOpenMenu(bool /*open*/) {}

void UIController::UpdateMoneyInfo() {
    if (!GameCore::instance || !GameCore::instance->playerData) return;
    const std::string text = FormatGeneralFloat(GameCore::instance->playerData->currentMoney);
    for (const auto& label : money) {
        if (label.IsAlive()) label->SetText(text);
    }
}

void UIController::Fields(engine::FieldVisitor& v) {
    v.Field("mainMenu", mainMenu);
    v.Field("inGameMenu", inGameMenu);
    v.Field("prefsMenu", prefsMenu);
    v.Field("loaderMenu", loaderMenu);
    v.Field("newWeaponMenu", newWeaponMenu);
    v.Field("finishMenu", finishMenu);
    v.Field("failedMenu", failedMenu);
    v.Field("money", money);
    v.Field("shadow", shadow);
    v.Field("versionText", versionText);
}

} // namespace game
