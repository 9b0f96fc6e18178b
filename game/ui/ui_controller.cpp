// Opening and closing the screens, and the money labels.
#include "game/ui/ui_controller.h"

#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_layout.h"
#include "game/ui/number_format.h"

namespace game {

// Routes open and close requests to the separate screens and feeds their shared labels. On
// creation the object takes two slots, its own instance and LevelScreens::current, through which
// level code can reach ShowLevelProgress and ShowAimHint without knowing this class; destruction
// releases both. The money labels change only when UpdateMoneyInfo is called, so a caller that
// alters the money has to call it afterwards.
void UIController::WhenCreated() {
    instance.Take(*this, GetEngine());
    LevelScreens::current.Take(*this, GetEngine());
}

void UIController::StartStep() {
    // Goes through MainMenu rather than closing the screen directly, so the aim hint is switched
    // off at the start as well.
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
    // This screen is switched by activating its whole object, unlike the others, which go through
    // OpenCloseMenu.
    prefsMenu->Object().SetActive(open);
}

void UIController::ArsenalMenu(bool /*open*/) {}
void UIController::LootboxOpenMenu(bool /*open*/) {}
void UIController::NewGunOpenMenu(bool /*open*/) {}

void UIController::UpdateMoneyInfo() {
    const GameRecords* core = GameRecords::current;
    // Without records or loaded progress the labels keep the text they had.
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
    // The level may ask for a hint when no main menu is set; the request is then dropped.
    if (!mainMenu) return;
    if (mainMenu->fingerAimHelper) mainMenu->fingerAimHelper->SetActive(true);
    mainMenu->TargetingAimHelper(target, true);
}

void UIController::ShowSaveNotice(bool show) {
    if (!saveNotice.IsAlive()) {
        // Hiding a notice that was never made must not create one, so a run whose saves succeed
        // gets no extra object.
        if (!show) return;
        // Made in code, not authored: it exists only in a run whose saves fail. The last child of
        // the canvas, so it is drawn over whichever screen is open.
        engine::SceneObject& notice = GetEngine().CreateObject("SaveNotice", &Object());
        auto& layout = notice.AddBehaviour<engine::RectLayout>();
        // Both anchors and the pivot share the top centre point, so the 900-wide box reaches 450
        // units to either side of the middle, and the offset moves it 12 units from the top edge.
        layout.anchorMin = engine::Vec2(0.5f, 1.0f);
        layout.anchorMax = engine::Vec2(0.5f, 1.0f);
        layout.pivot = engine::Vec2(0.5f, 1.0f);
        layout.offset = engine::Vec2(0.0f, -12.0f);
        layout.size = engine::Vec2(900.0f, 48.0f);
        auto& label = notice.AddBehaviour<engine::TextLabel>();
        label.text = std::string(SaveNoticeText);
        label.fontSize = 36.0f;
        label.colour = engine::Colour{1.0f, 0.35f, 0.3f, 1.0f};
        label.alignment = engine::TextAlignment::Top;
        saveNotice = label;
    }
    // Hiding only deactivates the object. The label stays alive, so the next call with true skips
    // the creation above and shows the same one again.
    saveNotice->Object().SetActive(show);
}

} // namespace game
