#pragma once
// The main menu: the level label, the equipped and the next weapon's icons, the level bar (one
// point per level of the current world) and the aim hint over the first target.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/ui/image.h"
#include "engine/ui/text_label.h"
#include "game/records/world_data.h"
#include "game/ui/menu.h"

#include <vector>

namespace game {

class MainMenu final : public Menu {
public:
    // --- authored ---
    engine::Ref<engine::Image> currentWorldImage;     ///< icon of the equipped weapon
    engine::Ref<engine::Image> nextWorldImage;        ///< icon of the next weapon to unlock
    engine::Ref<engine::TextLabel> currentLevelText;  ///< "LEVEL " and the level number
    engine::Ref<engine::SceneObject> progressField;   ///< parent of the level bar's points
    engine::TemplateRef levelPointCurrent;            ///< point of the current level
    engine::TemplateRef levelPointPast;               ///< point of a level passed in this world
    engine::TemplateRef levelPointFuture;             ///< point of a level still to come
    engine::Ref<engine::SceneObject> fingerAimHelper; ///< the aim hint: a finger picture
    engine::Vec3 aimOffset{0.0f}; ///< added to the hint's screen position, pixels (x, y)

    // --- operations ---
    /// Level label, weapon icons and a fresh level bar for `world` (old points go at frame end).
    void CreateAndSetLevelDataProgressBars(const WorldData& world);
    /// Shows the hint at the screen position of world point `target` (once; it does not follow),
    /// or hides it.
    void TargetingAimHelper(const engine::Vec3& target, bool active);

    // --- bound to controls ---
    void StartGame();
    void FirstShoot();
    void OpenPreferencesMenu();
    void OpenShopArsenalMenu();

    /// The points made by the last rebuild, in level order (empty before the first).
    [[nodiscard]] const std::vector<engine::Ref<engine::SceneObject>>&
    CurrentBars() const noexcept {
        return currentBars;
    }

    // --- hooks ---
    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;

private:
    /// Lays the points out in one centred row under progressField.
    void ArrangePoints();
    /// Puts the hint at the gameplay camera's screen point of `target` plus aimOffset.
    void PlaceAimHelper(const engine::Vec3& target);
    /// Closes the main menu through the switchboard (which also hides the hint).
    void CloseThisMenu();

    std::vector<engine::Ref<engine::SceneObject>> currentBars;
};

} // namespace game
