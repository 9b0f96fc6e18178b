#pragma once
// The switchboard of the game's screens: the game flow opens and closes every screen through
// it, and other parts reach each screen through its references. Lives in the base scene.

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/text_label.h"
#include "game/records/instance_slot.h"
#include "game/records/links.h"
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/loader_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_weapon_menu.h"
#include "game/ui/preferences_manager.h"
#include "game/ui/shadow.h"

#include <string_view>
#include <vector>

namespace game {

class UIController final : public engine::Behaviour, public LevelScreens {
public:
    // --- the one instance ---
    /// Set when its object is created, cleared when it goes.
    static inline InstanceSlot<UIController> instance{"UIController::instance"};

    // --- the screens (authored) ---
    engine::Ref<game::MainMenu> mainMenu;
    engine::Ref<game::InGameMenu> inGameMenu;
    engine::Ref<PreferencesManager> prefsMenu; ///< valid while the screen is hidden too
    engine::Ref<LoaderMenu> loaderMenu;        ///< opened and closed directly by the game flow
    engine::Ref<game::NewWeaponMenu> newWeaponMenu;
    engine::Ref<game::FinishMenu> finishMenu;
    engine::Ref<game::FailedMenu> failedMenu;
    std::vector<engine::Ref<engine::TextLabel>> money; ///< every label showing the money
    engine::Ref<Shadow> shadow;                        ///< the fade overlay
    engine::Ref<engine::TextLabel> versionText;        ///< hidden while the in-game screen is open

    // --- switching ---
    /// Opens or closes the main menu; closing also hides the aim hint.
    void MainMenu(bool open);
    /// Opens or closes the in-game screen; the version label shows only while it is closed.
    void GameplayMenu(bool open);
    void FinishMenu(bool open);
    void FailedMenu(bool open);
    void NewWeaponMenu(bool open);
    void PreferencesMenu(bool open);
    /// Screens that do not exist; they do nothing.
    void ArsenalMenu(bool open);
    void LootboxOpenMenu(bool open);
    void NewGunOpenMenu(bool open);
    /// Writes the player's money, as a general float, into every money label.
    void UpdateMoneyInfo();
    /// The level's feed of the in-game progress bar.
    void ShowLevelProgress(float share) override;
    /// The aim hint over `target`, shown from the main menu.
    void ShowAimHint(const engine::Vec3& target) override;
    /// Shows or hides the small notice at the top of every screen that the progress is not
    /// saved; the label is made the first time it is shown.
    void ShowSaveNotice(bool show);
    /// The notice's text.
    static constexpr std::string_view SaveNoticeText = "PROGRESS NOT SAVED";
    /// The notice's label; empty until first shown.
    [[nodiscard]] engine::TextLabel* SaveNotice() const { return saveNotice.Get(); }

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::TextLabel> saveNotice;
};

} // namespace game
