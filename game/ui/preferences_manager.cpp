// The preferences screen's start, its three switches and its close control.
#include "game/ui/preferences_manager.h"

#include "engine/core/engine.h"
#include "game/records/links.h"
#include "game/ui/ui_controller.h"
#include "sdk/services/platform_services.h"

namespace game {

void PreferencesManager::WhenCreated() {
    instance.Take(*this, GetEngine());
    vibro.DriveHaptics(&GetEngine().Module<sdk::PlatformServices>().GetHaptics());
}

void PreferencesManager::StartStep() {
    // Each redraw saves: the stored switches (and progress) must be in the live state first,
    // whichever start step of the base scene runs earlier.
    if (SavedGame* save = SavedGame::current) save->EnsureLoaded();
    SetPreferencesOnDefault();
}

void PreferencesManager::WhenDestroyed() {
    instance.Release(*this);
}

void PreferencesManager::SetPreferencesOnDefault() {
    music.SwitchElement(false);
    sound.SwitchElement(false);
    vibro.SwitchElement(false);
}

void PreferencesManager::Music() {
    music.SwitchElement(true);
    if (!ambientSound.IsAlive()) return;
    if (!music.current) {
        ambientSound->Stop();
    } else if (!ambientSound->IsPlaying()) {
        ambientSound->Play(); // from the start: a tune the player turned back on
    }
}

void PreferencesManager::Sound() {
    sound.SwitchElement(true);
}

void PreferencesManager::Vibro() {
    vibro.SwitchElement(true);
}

void PreferencesManager::ClosePrefsMenu() {
    if (!UIController::instance) return;
    UIController::instance->PreferencesMenu(false);
    UIController::instance->MainMenu(true);
}

void PreferencesManager::Fields(engine::FieldVisitor& v) {
    v.Field("ambientSound", ambientSound);
    v.Field("music", music);
    v.Field("sound", sound);
    v.Field("vibro", vibro);
}

void PreferencesManager::Operations(engine::OperationList& list) {
    list.Add("Music", [this] { Music(); });
    list.Add("Sound", [this] { Sound(); });
    list.Add("Vibro", [this] { Vibro(); });
    list.Add("ClosePrefsMenu", [this] { ClosePrefsMenu(); });
}

} // namespace game
