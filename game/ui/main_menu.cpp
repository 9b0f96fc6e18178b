// The main menu: level label, weapon icons, the level bar and the aim hint.
#include "game/ui/main_menu.h"

#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/render_data/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_module.h"
#include "game/level/gameplay_camera.h"
#include "game/records/links.h"
#include "game/ui/number_format.h"
#include "game/ui/ui_controller.h"

#include <optional>

namespace game {
namespace {

/// Points sit this many point widths apart, centre to centre.
constexpr float PointPitch = 1.5f;

/// Screen pixels of a world point as the gameplay camera sees it; none without that camera.
std::optional<engine::Vec2> GameplayScreenPoint(const engine::Vec3& world) {
    engine::Camera* camera = GameplayCamera::main();
    if (!camera) return std::nullopt;
    const engine::Vec3 point = camera->WorldToScreenPoint(world);
    return engine::Vec2(point.x, point.y);
}

} // namespace

void MainMenu::CreateAndSetLevelDataProgressBars(const WorldData& world) {
    GameRecords* core = GameRecords::current;
    // Leaving here, before anything is touched, keeps the former label, icons and points when
    // there is no progress to show.
    if (!core || !core->Progress()) return;
    const PlayerData& player = *core->Progress();

    // levelProgress counts from zero, so a value of 0 reads "LEVEL 1".
    currentLevelText->SetText("LEVEL " + FormatGeneralFloat(player.levelProgress + 1));
    // With no weapon equipped the image keeps the sprite it had.
    if (player.currentWeapon) currentWorldImage->sprite = player.currentWeapon->weaponIcon;
    nextWorldImage->sprite = core->NextWeaponSprite();

    // The old points go at the end of this frame; the new ones are made in level order.
    for (const auto& point : currentBars) {
        if (point.IsAlive()) point->Destroy();
    }
    // Drops the references to the old points and leaves one empty slot per level, so a slot's
    // index is also its level's index in the world.
    currentBars.assign(world.levels.size(), {});
    auto& content = GetEngine().Module<engine::Content>();
    for (std::size_t j = 0; j < world.levels.size(); ++j) {
        const int level = static_cast<int>(j);
        // With currentLevelInWorld at 2 in a world of five levels, points 0 and 1 are past, 2 is
        // current, 3 and 4 are future. An index beyond the last level makes them all past.
        const engine::TemplateRef& kind = level < player.currentLevelInWorld    ? levelPointPast
                                          : level == player.currentLevelInWorld ? levelPointCurrent
                                                                                : levelPointFuture;
        currentBars[j] = content.CreateCopy(kind, progressField.Get());
    }
    ArrangePoints();
}

void MainMenu::ArrangePoints() {
    // The index midway along the row, which lands at offset 0. Four points 40 wide have their
    // middle at 1.5 and sit at -90, -30, 30 and 90.
    const float middle = (static_cast<float>(currentBars.size()) - 1.0f) * 0.5f;
    for (std::size_t j = 0; j < currentBars.size(); ++j) {
        // A skipped point leaves a gap, because the others are placed by their own index and not
        // by a running count.
        if (!currentBars[j].IsAlive()) continue;
        auto* layout = currentBars[j]->FindBehaviour<engine::RectLayout>();
        if (!layout) continue;
        layout->offset.x = (static_cast<float>(j) - middle) * layout->size.x * PointPitch;
    }
}

void MainMenu::TargetingAimHelper(const engine::Vec3& target, bool active) {
    // The hint is optional: without a live object both showing and hiding do nothing.
    if (!fingerAimHelper.IsAlive()) return;
    if (!active) {
        if (fingerAimHelper->ActiveSelf()) fingerAimHelper->SetActive(false);
        return;
    }
    // The hint is activated before it is placed, and both happen in this one call. SetActive runs
    // just on a real change of state.
    if (!fingerAimHelper->ActiveSelf()) fingerAimHelper->SetActive(true);
    PlaceAimHelper(target);
}

void MainMenu::PlaceAimHelper(const engine::Vec3& target) {
    auto* layout = fingerAimHelper->FindBehaviour<engine::RectLayout>();
    const std::optional<engine::Vec2> onScreen = GameplayScreenPoint(target);
    // Without a layout or a gameplay camera the hint keeps its former offset, though it is already
    // active by now.
    if (!layout || !onScreen) return;
    // The hint is pinned to the screen's bottom-left corner, so its offset is the screen point,
    // in reference pixels.
    const engine::Canvas* canvas = layout->FindCanvas();
    // Screen pixels per reference pixel; a hint outside a canvas uses 1, which leaves the point as
    // it is.
    const float scale =
        canvas ? canvas->ScaleFor(GetEngine().Module<engine::UiModule>().ScreenSize()) : 1.0f;
    layout->anchorMin = layout->anchorMax = engine::Vec2(0.0f);
    // aimOffset is added before the division, so it counts in screen pixels. At scale 2 a sum of
    // (600, 400) becomes the offset (300, 200). The fallback to 1 prevents a division by zero.
    layout->offset =
        (*onScreen + engine::Vec2(aimOffset.x, aimOffset.y)) / (scale > 0.0f ? scale : 1.0f);
}

void MainMenu::StartGame() {
    // The menu closes even when there is no flow to start the level.
    if (GameFlow* flow = GameFlow::current) flow->ActivateGameLevel();
    CloseThisMenu();
}

void MainMenu::FirstShoot() {
    // ActivateGameLevel closes the main menu itself.
    if (GameFlow* flow = GameFlow::current) flow->ActivateGameLevel();
}

void MainMenu::OpenPreferencesMenu() {
    // Both switches depend on the controller, so without it this menu stays open and the player is
    // not left with an empty screen.
    if (!UIController::instance) return;
    UIController::instance->PreferencesMenu(true);
    UIController::instance->MainMenu(false);
}

void MainMenu::OpenShopArsenalMenu() {
    if (UIController::instance)
        UIController::instance->ArsenalMenu(true); // no such screen: nothing opens
    CloseThisMenu();
}

void MainMenu::CloseThisMenu() {
    if (UIController::instance) {
        // The controller is preferred, as it does more than hide this object; the fallback just
        // deactivates the menu's own object.
        UIController::instance->MainMenu(false);
    } else {
        OpenCloseMenu(false);
    }
}

void MainMenu::Fields(engine::FieldVisitor& v) {
    v.Field("currentWorldImage", currentWorldImage);
    v.Field("nextWorldImage", nextWorldImage);
    v.Field("currentLevelText", currentLevelText);
    v.Field("progressField", progressField);
    v.Field("levelPointCurrent", levelPointCurrent);
    v.Field("levelPointPast", levelPointPast);
    v.Field("levelPointFuture", levelPointFuture);
    v.Field("fingerAimHelper", fingerAimHelper);
    v.Field("aimOffset", aimOffset);
}

void MainMenu::Operations(engine::OperationList& list) {
    // The base call keeps "CloseMenu" on offer. The names added below are the strings controls are
    // bound by, so renaming one breaks its binding. Each entry captures this menu and must not be
    // called after it is gone.
    Menu::Operations(list);
    list.Add("StartGame", [this] { StartGame(); });
    list.Add("FirstShoot", [this] { FirstShoot(); });
    list.Add("OpenPreferencesMenu", [this] { OpenPreferencesMenu(); });
    list.Add("OpenShopArsenalMenu", [this] { OpenShopArsenalMenu(); });
}

} // namespace game
