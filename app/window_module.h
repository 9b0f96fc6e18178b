#pragma once
// The windowed run as a module the executable loads when it opens a window (see
// app/CMakeLists.txt): its one entry point, and the loader the executable calls.

#include "app/app_main.h"

#include <filesystem>

/// The module's entry point: the windowed run of `request` (app::RunWindowed).
extern "C" int TapstrikeRunWindowed(const app::WindowedRunRequest* request);

namespace app {

/// The module's file name, looked for beside the executable.
inline constexpr const char* WindowModuleName = "libtapstrike_window.so";

/// Loads the window module beside `executable` and runs `request` in it; 1 (told on stderr)
/// when it cannot be loaded.
[[nodiscard]] int RunWindowedFromModule(const std::filesystem::path& executable,
                                        const WindowedRunRequest& request);

} // namespace app
