// The advert settings file: the publisher's SDK key and unit ids (read by the game's adapter and
// checked by the network), and how the local network behaves. Format: sdk/README.md.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sdk {

/// How the local advert network behaves; every member has a default.
struct LocalAdNetworkSettings {
    double loadDelaySeconds = 1.0;          ///< real seconds from a load to its event
    double fillProbability = 1.0;           ///< chance that a load fills (0 = never, 1 = always)
    double displayFailureProbability = 0.0; ///< chance that showing a loaded advert fails
    double advertDurationSeconds = 5.0;     ///< real seconds an advert plays headless
    bool rewardedViewerClosesEarly = false; ///< headless viewer closes rewarded adverts halfway
};

struct AdSettings {
    std::string sdkKey;               ///< secret-like: log only MaskSecret(sdkKey)
    std::string interstitialAdUnitId; ///< 16 lowercase hexadecimal digits
    std::string rewardedAdUnitId;     ///< 16 lowercase hexadecimal digits
    LocalAdNetworkSettings localNetwork;
};

/// The settings, or a message naming the file, the member and what was expected.
struct AdSettingsResult {
    AdSettings settings;
    std::string error; ///< empty on success
};

/// 86 characters from the letters, the digits, '-' and '_'.
[[nodiscard]] bool IsWellFormedSdkKey(std::string_view sdkKey) noexcept;
/// 16 lowercase hexadecimal digits.
[[nodiscard]] bool IsWellFormedAdUnitId(std::string_view adUnitId) noexcept;

/// Parses settings text; `sourceName` (the file's path) starts every error message.
[[nodiscard]] AdSettingsResult ParseAdSettings(std::string_view jsonText,
                                               std::string_view sourceName);
/// Reads and parses the settings file at `path`.
[[nodiscard]] AdSettingsResult LoadAdSettings(const std::filesystem::path& path);

} // namespace sdk
