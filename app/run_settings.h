#pragma once
// The settings a run gets from the command line, shared by the headless and the windowed run so
// that an option means the same in both.

#include "app/autoplay_bot.h"
#include "app/game_session.h"
#include "app/options.h"

#include <cstdint>
#include <filesystem>

namespace app {

/// The session's content, advert settings, seed and reachability as the options ask.
[[nodiscard]] SessionSettings SessionSettingsFor(const AppOptions& options,
                                                 const std::filesystem::path& contentFolder,
                                                 const std::filesystem::path& adSettingsFile);

/// The bot's aim and second-chance choice as the options ask; `seed` is the run's.
[[nodiscard]] BotSettings BotSettingsFor(const AppOptions& options, std::uint64_t seed);

} // namespace app
