// The start-up figure: the kernel's start time of the process against the boot clock.
#include "app/start_up_watch.h"

#include "app/autoplay_bot.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/ui_module.h"
#include "game/ui/ui_controller.h"

#include <unistd.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace app {

std::optional<double> MillisecondsSinceProcessStart() {
    // Field 22 of /proc/self/stat: the start time in clock ticks after boot. The command name
    // (field 2) is in parentheses and may hold spaces, so counting starts after its ')'.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int index = 3; index < 22 && fields >> field; ++index) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return std::nullopt;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1.0e6;
    return nowMs - static_cast<double>(startTicks) * 1000.0 / static_cast<double>(ticksPerSecond);
}

bool MainMenuTakesTaps(engine::Engine& engine) {
    const game::UIController* ui = game::UIController::instance;
    if (!ui || !ui->mainMenu.IsAlive()) return false;
    const engine::SceneObject& menu = ui->mainMenu->Object();
    if (!menu.ActiveInHierarchy() || menu.IsBeingDestroyed()) return false;
    engine::Button* start = ControlOf(menu, "StartGame");
    if (!start || !start->CanBeClicked()) return false;
    const engine::Vec2 centre = engine::ScreenRectOf(start->Object()).Centre();
    return engine.Module<engine::UiModule>().ButtonAt(centre) == start;
}

void StartUpWatch::AfterFrame(engine::Engine& engine) {
    if (logged || !MainMenuTakesTaps(engine)) return;
    logged = true;
    if (const std::optional<double> ms = MillisecondsSinceProcessStart())
        engine.GetLog().Info("main menu interactive after {} ms", std::lround(*ms));
}

} // namespace app
