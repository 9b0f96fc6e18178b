// tapstrike: the game, and `tapstrike check-content [DIR]`. Everything but the window lives in
// the tapstrike_app library (app/app_main.h), which the tests link too; this file adds the
// window when the build has one.
// Exit status: 0 when all is well, 1 when a run went wrong, 2 for bad options, settings or content.
#include "app/app_main.h"

#if TAPSTRIKE_WINDOW_MODULE
#include "app/window_module.h"
#elif TAPSTRIKE_HAS_WINDOW
#include "app/windowed_run.h"
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    app::AppHooks hooks;
#if TAPSTRIKE_WINDOW_MODULE
    // The window's libraries come with the module, loaded only when a window opens.
    hooks.runWindowed = [executable = std::string(argv[0])](const app::WindowedRunRequest& r) {
        return app::RunWindowedFromModule(executable, r);
    };
#elif TAPSTRIKE_HAS_WINDOW
    hooks.runWindowed = app::RunWindowed;
#endif
    return app::RunApp(arguments, argv[0], hooks, std::cout, std::cerr);
}
