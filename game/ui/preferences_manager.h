#pragma once
// The preferences screen: music, sound-effects and vibration switches. Its start redraws the
// three switches (after the save has been loaded into them), which also saves three times and
// sets the haptics flag from the vibration switch.

#include "engine/anim/operation_list.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "game/records/instance_slot.h"
#include "game/ui/preference_element.h"

namespace game {

class PreferencesManager final : public engine::Behaviour, public engine::OperationProvider {
public:
    // --- the one instance ---
    /// Set when its object is created, cleared when it goes (others use UIController's prefsMenu).
    static inline InstanceSlot<PreferencesManager> instance{"PreferencesManager::instance"};

    // --- authored ---
    engine::Ref<engine::AudioSource> ambientSound; ///< the background music
    PreferenceElement music;                       ///< not saved
    PreferenceElement sound;                       ///< saved as preferences.sound
    PreferenceElement vibro;                       ///< saved as preferences.vibro; the haptics flag

    // --- operations (the screen's controls) ---
    /// Redraws music, sound and vibration, in that order (three saves).
    void SetPreferencesOnDefault();
    /// Toggles music; switching it off stops the background music, switching it on plays it.
    void Music();
    void Sound();
    void Vibro();
    /// Closes this screen and opens the main menu.
    void ClosePrefsMenu();

    // --- hooks ---
    void WhenCreated() override;
    void StartStep() override;
    void WhenDestroyed() override;
    void Fields(engine::FieldVisitor& v) override;
    void Operations(engine::OperationList& list) override;
};

} // namespace game
