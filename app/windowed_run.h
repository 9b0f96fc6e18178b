#pragma once
// The windowed run of the game: a portrait window, the game drawn and heard, played with the
// mouse or a finger (or by the bot with --autoplay); with --screenshot, the frame shown at a
// moment of the run is written as a PNG and the run ends (on a private virtual display when
// there is no display).

#include "app/app_main.h"

namespace app {

/// The app's windowed hook: runs until the window closes, Escape, the game quits or the levels
/// asked for are played (0); 2 for bad options, settings or content; 1 when no window opens.
[[nodiscard]] int RunWindowed(const WindowedRunRequest& request);

} // namespace app
