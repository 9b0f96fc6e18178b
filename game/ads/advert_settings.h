#pragma once
// The publisher's advert settings (SDK key, interstitial and rewarded unit ids) for one Engine,
// as an engine module. Whoever creates the engine gives them (the app reads the publisher's
// settings file); when nobody did, the development file of the source tree is read on first use.

#include "engine/core/engine.h"
#include "sdk/ads/ad_settings.h"

#include <filesystem>
#include <optional>
#include <string>

namespace game {

class AdvertSettings final : public engine::EngineModule {
public:
    explicit AdvertSettings(engine::Engine& engine);

    // --- giving the settings ---
    /// Uses `settings`; refuses (keeping what it had) and returns a message naming the bad
    /// member when the key or a unit id is malformed. Empty on success.
    [[nodiscard]] std::string Use(sdk::AdSettings settings);
    /// Reads the settings file at `path`; on error keeps what it had and returns the message
    /// (file, member, what was expected). Empty on success.
    [[nodiscard]] std::string Load(const std::filesystem::path& path);

    // --- reading them ---
    /// The settings given, else those of the development file (read once). `error` is set when
    /// no usable settings exist; the key is never part of a message.
    [[nodiscard]] const sdk::AdSettingsResult& Current();

    /// sdk/ads/default_ad_settings.json of the source tree this file was built from.
    [[nodiscard]] static std::filesystem::path DevelopmentFilePath();

private:
    std::optional<sdk::AdSettingsResult> current; // empty until given or first read
};

} // namespace game
