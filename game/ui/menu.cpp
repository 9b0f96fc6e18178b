// Showing and hiding a screen.
#include "game/ui/menu.h"

#include "engine/scene/scene_object.h"

namespace game {

void Menu::OpenCloseMenu(bool open) {
    Object().SetActive(open);
}

void Menu::Operations(engine::OperationList& list) {
    list.Add("CloseMenu", [this] { OpenCloseMenu(false); });
}

} // namespace game
