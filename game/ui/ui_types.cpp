// Registration of the screens, the preferences screen and the diagnostics.
#include "game/ui/ui_types.h"

#include "engine/assets/asset_store.h"
#include "engine/assets/behaviour_registry.h"
#include "game/ui/control_binding.h"
#include "game/ui/debug_buttons.h"
#include "game/ui/failed_menu.h"
#include "game/ui/finish_menu.h"
#include "game/ui/first_throw_hint.h"
#include "game/ui/fps_counter.h"
#include "game/ui/in_game_menu.h"
#include "game/ui/level_point_bar.h"
#include "game/ui/loader_menu.h"
#include "game/ui/main_menu.h"
#include "game/ui/new_weapon_menu.h"
#include "game/ui/preferences_manager.h"
#include "game/ui/screen_motion.h"
#include "game/ui/screenshot.h"
#include "game/ui/shadow.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_version.h"

namespace game {

// Enters the interface behaviours in the registry under the names by which content refers to them.
// Fifteen of the names also appear in RegisterUiBehaviours, so a renamed or added screen usually
// concerns both lists. The asset registry is accepted but left untouched.
void RegisterUiTypes(engine::BehaviourRegistry& behaviours, engine::AssetTypeRegistry& assets) {
    (void)assets; // no asset types of its own
    behaviours.Register<UIController>("UIController");
    behaviours.Register<MainMenu>("MainMenu");
    behaviours.Register<InGameMenu>("InGameMenu");
    behaviours.Register<FinishMenu>("FinishMenu");
    behaviours.Register<FailedMenu>("FailedMenu");
    behaviours.Register<LoaderMenu>("LoaderMenu");
    behaviours.Register<NewWeaponMenu>("NewWeaponMenu");
    behaviours.Register<LevelPointBar>("LevelPointBar");
    behaviours.Register<UIVersion>("UIVersion");
    behaviours.Register<Shadow>("Shadow");
    behaviours.Register<ControlBinding>("ControlBinding");
    behaviours.Register<DebugButtons>("DebugButtons");
    behaviours.Register<FPSCounter>("FPSCounter");
    behaviours.Register<Screenshot>("Screenshot");
    behaviours.Register<PreferencesManager>("PreferencesManager");
    // The five names from here on are registered in this function and not in RegisterUiBehaviours.
    // Content that uses one of them, such as an object with a CountingLabel, therefore depends on
    // this function having run on the registry that loads it.
    behaviours.Register<TapHint>("TapHint");
    behaviours.Register<TurningIcon>("TurningIcon");
    behaviours.Register<ConfettiBurst>("ConfettiBurst");
    behaviours.Register<CountingLabel>("CountingLabel");
    behaviours.Register<FirstThrowHint>("FirstThrowHint");
}

} // namespace game
