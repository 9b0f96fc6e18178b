// Loading the window module: dlopen beside the executable, then its one entry point. The module
// is kept loaded until the process ends (its libraries' threads may outlive the run).
#include "app/window_module.h"

#include <dlfcn.h>

#include <iostream>
#include <system_error>

namespace app {

int RunWindowedFromModule(const std::filesystem::path& executable,
                          const WindowedRunRequest& request) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(executable, ec);
    const std::filesystem::path module = self.parent_path() / WindowModuleName;
    // Bound lazily, as the executable's own libraries are: binding every symbol of the window's
    // libraries up front took 15-50 ms of the start.
    void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        std::cerr << "the window cannot be opened: " << (why ? why : module.string()) << "\n";
        return 1;
    }
    using Entry = int (*)(const WindowedRunRequest*);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "TapstrikeRunWindowed"));
    if (entry == nullptr) {
        std::cerr << "the window cannot be opened: " << module.string()
                  << " has no TapstrikeRunWindowed\n";
        return 1;
    }
    return entry(&request);
}

} // namespace app
