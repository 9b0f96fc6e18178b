#pragma once
// One on/off switch of the preferences screen: its state and the pictures that show it. Every
// redraw saves the document; the vibration switch also drives the haptics enable flag.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"

#include <vector>

namespace sdk {
class Haptics;
}

namespace game {

struct PreferenceElement {
    // --- authored ---
    std::vector<engine::Ref<engine::Image>> on;  ///< shown while the switch is on
    std::vector<engine::Ref<engine::Image>> off; ///< shown while the switch is off
    bool current = true;                         ///< the switch's state

    /// Toggles when `swth` is true, then redraws the pictures, saves, and (the vibration
    /// switch) sets the haptics enable flag to the state.
    void SwitchElement(bool swth);

    /// Makes this the vibration switch: SwitchElement sets `haptics`' enable flag.
    void DriveHaptics(sdk::Haptics* haptics) noexcept { this->haptics = haptics; }

    void Fields(engine::FieldVisitor& v) {
        v.Field("on", on);
        v.Field("off", off);
        v.Field("current", current);
    }

private:
    sdk::Haptics* haptics =
        nullptr; ///< the engine's haptics (it outlives every screen); vibration only
};

} // namespace game
