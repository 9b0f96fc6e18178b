// The phone's haptics: a medium impact pulse, switched off and on by the vibration preference.
// One object per game (no global state); headless it only counts, windowed a listener shakes
// the camera.
#pragma once

#include <cstdint>
#include <functional>

namespace sdk {

class Haptics {
public:
    // switch
    /// On by default; while off, pulses do nothing.
    void SetEnabled(bool isEnabled) noexcept { enabled = isEnabled; }
    [[nodiscard]] bool IsEnabled() const noexcept { return enabled; }

    // pulses
    /// One medium impact pulse: counted and passed to the listener, if enabled.
    void PulseMediumImpact() {
        if (!enabled) return;
        ++pulseCount;
        if (pulseListener) pulseListener();
    }
    /// Pulses delivered while enabled.
    [[nodiscard]] std::int64_t PulseCount() const noexcept { return pulseCount; }
    /// Called on every delivered pulse (the windowed app's camera shake); may be empty.
    void SetPulseListener(std::function<void()> listener) { pulseListener = std::move(listener); }

private:
    bool enabled = true;
    std::int64_t pulseCount = 0;
    std::function<void()> pulseListener;
};

} // namespace sdk
