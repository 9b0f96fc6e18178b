#pragma once
// How long the game takes to become usable: the first frame in which the main menu takes taps,
// measured from the process's start and written once to the engine log.

#include <cstdint>
#include <optional>

namespace engine {
class Engine;
}

namespace app {

/// Milliseconds since the kernel started this process (its start time is kept in clock ticks,
/// 10 ms on Linux, so this may read up to a tick long — never short); empty when unknown.
[[nodiscard]] std::optional<double> MillisecondsSinceProcessStart();

/// True when the main menu is shown and its start control is the topmost thing at its centre
/// and takes clicks: a tap there would start the game.
[[nodiscard]] bool MainMenuTakesTaps(engine::Engine& engine);

/// Watches the frames of a windowed run for the first in which the main menu takes taps, then
/// logs "main menu interactive after N ms" to the engine log, once.
class StartUpWatch {
public:
    /// After each frame; does nothing once the line is written.
    void AfterFrame(engine::Engine& engine);
    [[nodiscard]] bool Logged() const noexcept { return logged; }

private:
    bool logged = false;
};

} // namespace app
