#pragma once
// Where the app finds its shipped files: the content folder and the advert settings file, from
// the options, the environment, the folder of the executable or the source tree it was built from.

#include <filesystem>
#include <optional>
#include <string>

namespace app {

/// The content folder: `given`, else $TAPSTRIKE_CONTENT_DIR, else content/ next to the
/// executable, else the source tree's content/ the app was built from.
[[nodiscard]] std::filesystem::path ContentFolder(const std::optional<std::string>& given,
                                                  const std::filesystem::path& executable);

/// The advert settings file: `given`, else sdk/ads/default_ad_settings.json beside the content
/// folder's parent (an installed tree), else the source tree's.
[[nodiscard]] std::filesystem::path AdSettingsFile(const std::optional<std::string>& given,
                                                   const std::filesystem::path& contentFolder);

/// True when a window could open: $DISPLAY or $WAYLAND_DISPLAY is set.
[[nodiscard]] bool DisplayPresent();

} // namespace app
