// A run's settings from the command line.
#include "app/run_settings.h"

namespace app {

SessionSettings SessionSettingsFor(const AppOptions& options,
                                   const std::filesystem::path& contentFolder,
                                   const std::filesystem::path& adSettingsFile) {
    SessionSettings settings;
    settings.contentFolder = contentFolder;
    settings.adSettingsFile = adSettingsFile;
    settings.seed = options.seed;
    settings.offline = options.offline;
    return settings;
}

BotSettings BotSettingsFor(const AppOptions& options, std::uint64_t seed) {
    BotSettings settings;
    settings.accuracy = options.botAccuracy;
    settings.rescue = options.botRescue;
    settings.seed = seed;
    return settings;
}

} // namespace app
