// A run's settings from the command line.
#include "app/run_settings.h"

#include <cstdlib>
#include <string_view>

namespace app {

SessionSettings SessionSettingsFor(const AppOptions& options,
                                   const std::filesystem::path& contentFolder,
                                   const std::filesystem::path& adSettingsFile) {
    SessionSettings settings;
    settings.contentFolder = contentFolder;
    settings.adSettingsFile = adSettingsFile;
    settings.seed = options.seed;
    settings.offline = options.offline;
    settings.startLevel = options.startLevel;
    // TAPSTRIKE_STORE_WRITES=inline writes the store on the game's thread, as a build without
    // threads does (for comparing the two).
    if (const char* writes = std::getenv("TAPSTRIKE_STORE_WRITES");
        writes != nullptr && std::string_view(writes) == "inline")
        settings.storeWritesInBackground = false;
    return settings;
}

BotSettings BotSettingsFor(const AppOptions& options, std::uint64_t seed) {
    BotSettings settings;
    settings.accuracy = options.botAccuracy;
    settings.rescue = options.botRescue;
    settings.seed = seed;
    if (options.botSkill) {
        if (const std::optional<BotSkill> skill = SkillNamed(*options.botSkill))
            settings.limits = LimitsOf(*skill);
    }
    return settings;
}

} // namespace app
