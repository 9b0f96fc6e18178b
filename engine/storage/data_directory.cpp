// Data directory resolution.
#include "engine/storage/data_directory.h"

#include <cstdlib>

namespace engine {

namespace {
// Picks the data directory by trying the sources in a fixed order and returning at the first
// usable one. The choice itself depends only on its arguments; the environment is read in a thin
// wrapper.
constexpr std::string_view AppFolder = "tapstrike";

// Maps an unset variable to an empty view, since a string_view cannot be built from null.
[[nodiscard]] std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}
} // namespace

DataDirectoryResult ResolveDataDirectory(const DataDirectorySources& sources) {
    if (!sources.overrideDirectory.empty())
        return {std::filesystem::path(sources.overrideDirectory), {}};
    // A relative value such as "data" falls through to HOME.
    if (const std::filesystem::path xdg(sources.xdgDataHome); !xdg.empty() && xdg.is_absolute())
        return {xdg / AppFolder, {}};
    if (!sources.home.empty())
        return {std::filesystem::path(sources.home) / ".local" / "share" / AppFolder, {}};
    return {{},
            "storage: cannot choose a data directory: neither XDG_DATA_HOME nor HOME is set; "
            "name a data directory explicitly"};
}

DataDirectoryResult ResolveDataDirectoryFromEnvironment(std::string_view overrideDirectory) {
    return ResolveDataDirectory(
        {overrideDirectory, Environment("XDG_DATA_HOME"), Environment("HOME")});
}

} // namespace engine
