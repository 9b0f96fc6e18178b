// Redrawing one switch, saving, and the vibration switch's haptics flag.
#include "game/ui/preference_element.h"

#include "game/records/links.h"
#include "sdk/haptics/haptics.h"

namespace game {
namespace {

void ShowAll(const std::vector<engine::Ref<engine::Image>>& images, bool shown) {
    for (const auto& image : images) {
        if (image.IsAlive()) image->SetEnabled(shown);
    }
}

} // namespace

void PreferenceElement::SwitchElement(bool swth) {
    if (swth) current = !current;
    if (current) {
        ShowAll(on, true);
        ShowAll(off, false);
    } else {
        ShowAll(on, false);
        ShowAll(off, true);
    }
    // Every redraw saves, toggle or not (the screen's start thus saves three times).
    if (SavedGame* save = SavedGame::current) save->UpdateSavedData();
    if (haptics) haptics->SetEnabled(current);
}

} // namespace game
