// The screens', the save's and the diagnostics' behaviour types.
#include "game/ui/ui_setup.h"

#include "engine/assets/behaviour_registry.h"
#include "game/save/preferences_manager.h"
#include "game/save/save_manager.h"
#include "game/ui/control_binding.h"
#include "game/ui/debug_buttons.h"
#include "game/ui/fps_counter.h"
#include "game/ui/level_point_bar.h"
#include "game/ui/screenshot.h"
#include "game/ui/ui_controller.h"
#include "game/ui/ui_version.h"

namespace game {

// Fills the registry with pairs of a content name and a behaviour class, so that an object in a
// content file can ask for a behaviour by text. The strings are the contract with those files:
// changing one breaks the content that uses it, while the class behind it can be renamed freely.
void RegisterUiBehaviours(engine::BehaviourRegistry& registry) {
    registry.Register<UIController>("UIController");
    registry.Register<MainMenu>("MainMenu");
    registry.Register<InGameMenu>("InGameMenu");
    registry.Register<FinishMenu>("FinishMenu");
    registry.Register<FailedMenu>("FailedMenu");
    registry.Register<LoaderMenu>("LoaderMenu");
    registry.Register<NewWeaponMenu>("NewWeaponMenu");
    registry.Register<LevelPointBar>("LevelPointBar");
    registry.Register<UIVersion>("UIVersion");
    registry.Register<Shadow>("Shadow");
    registry.Register<ControlBinding>("ControlBinding");
    registry.Register<DebugButtons>("DebugButtons");
    registry.Register<FPSCounter>("FPSCounter");
    registry.Register<Screenshot>("Screenshot");
    // SaveManager is registered here and not in RegisterUiTypes, whose list otherwise repeats
    // these names.
    registry.Register<SaveManager>("SaveManager");
    registry.Register<PreferencesManager>("PreferencesManager");
}

} // namespace game
