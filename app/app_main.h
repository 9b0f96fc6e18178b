#pragma once
// The whole tapstrike command: parse the options, then check content, print the save, play
// headless (with the bot, a recording or the demo) or hand over to the windowed run.

#include "app/options.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

/// What the windowed run is given: the options and the places they resolve to.
struct WindowedRunRequest {
    const AppOptions& options;
    std::filesystem::path contentFolder;
    std::filesystem::path adSettingsFile;
    std::filesystem::path dataDirectory;
};

/// The parts only the executable links (the window): empty ones are missing from this build.
struct AppHooks {
    std::function<int(const WindowedRunRequest&)> runWindowed;
};

/// Runs the command `arguments` (without the program name) and returns the exit status.
/// `executable` is argv[0], used to find content shipped beside it.
[[nodiscard]] int RunApp(const std::vector<std::string>& arguments,
                         const std::filesystem::path& executable, const AppHooks& hooks,
                         std::ostream& out, std::ostream& err);

/// Levels the no-display demo plays.
inline constexpr int DemoLevels = 3;

} // namespace app
