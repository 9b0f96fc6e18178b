// Opening and closing the screens, and the money labels.
#include "game/ui/ui_controller.h"

#include "engine/scene/scene_object.h"
#include "game/ui/number_format.h"

namespace game {

void UIController::WhenCreated() {
    instance.Take(*this, GetEngine());
    LevelScreens::current.Take(*this, GetEngine());
}

void UIController::StartStep() {
    MainMenu(false);
}

void UIController::WhenDestroyed() {
    instance.Release(*this);
    LevelScreens::current.Release(*this);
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
    const GameRecords* core = GameRecords::current;
    if (!core || !core->Progress()) return;
    const std::string text = FormatGeneralFloat(core->Progress()->currentMoney);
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

void UIController::ShowLevelProgress(float share) {
    if (inGameMenu) inGameMenu->ControlOfProgress(share);
}

void UIController::ShowAimHint(const engine::Vec3& target) {
    if (!mainMenu) return;
    if (mainMenu->fingerAimHelper) mainMenu->fingerAimHelper->SetActive(true);
    mainMenu->TargetingAimHelper(target, true);
}

} // namespace game
