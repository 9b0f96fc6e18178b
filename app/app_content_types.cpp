// The app's content types.
#include "app/app_content_types.h"

#include "game/characters/character_behaviours.h"
#include "game/content_types.h"
#include "game/weapons/weapon_behaviours.h"

namespace app {

engine::ContentTypes AppContentTypes() {
    engine::ContentTypes types = game::AllContentTypes();
    // The shipped character and weapon templates name these; until the game's one list carries
    // them, the app adds them itself (a no-op once it does).
    if (!types.behaviours.Find("Player")) game::RegisterCharacterBehaviours(types.behaviours);
    if (!types.behaviours.Find("WeaponLogic")) game::RegisterWeaponBehaviours(types.behaviours);
    return types;
}

}  // namespace app
