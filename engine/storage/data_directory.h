// Where the game keeps its files (the store, the analytics log): the user's data directory,
// following the XDG base-directory rules, unless the caller names one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The inputs of the data directory choice; empty means unset.
struct DataDirectorySources {
    std::string_view overrideDirectory; ///< chosen by the user (the app's --data-dir); wins
    std::string_view xdgDataHome;       ///< $XDG_DATA_HOME; used only when absolute
    std::string_view home;              ///< $HOME
};

/// The chosen directory, or a message saying why none could be chosen.
struct DataDirectoryResult {
    std::filesystem::path directory; ///< empty when `error` is set
    std::string error;               ///< empty on success
};

/// The override if given, else $XDG_DATA_HOME/tapstrike, else $HOME/.local/share/tapstrike.
/// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. Creates nothing.
[[nodiscard]] DataDirectoryResult ResolveDataDirectory(const DataDirectorySources& sources);

/// ResolveDataDirectory with XDG_DATA_HOME and HOME read from the process environment.
[[nodiscard]] DataDirectoryResult
ResolveDataDirectoryFromEnvironment(std::string_view overrideDirectory);

} // namespace engine
