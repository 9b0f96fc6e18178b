// The entry of the window module (libtapstrike_window.so): the executable loads it only for a
// windowed run, so headless runs never map the window's, GL's and sound codecs' libraries.
#include "app/window_module.h"

#include "app/windowed_run.h"

extern "C" int TapstrikeRunWindowed(const app::WindowedRunRequest* request) {
    return app::RunWindowed(*request);
}
