// Where the advert adapter's SDK key and unit ids come from.
#include "game/ads/advert_settings.h"

namespace game {

// Keeps one optional result and fills it by one of three routes: values handed in and checked, a
// file named by the caller, or the development file on first read. The first two replace it only
// on success, so a bad attempt leaves earlier settings in force. The last stores even a failed
// result, so later reads repeat the same error without reading the file again until Use or Load
// succeeds.
AdvertSettings::AdvertSettings(engine::Engine& /*engine*/) {}

std::string AdvertSettings::Use(sdk::AdSettings settings) {
    if (!sdk::IsWellFormedSdkKey(settings.sdkKey))
        return "advert settings: sdkKey: expected 86 characters from the letters, the digits, '-' "
               "and '_', got " +
               std::to_string(settings.sdkKey.size()) + " characters";
    if (!sdk::IsWellFormedAdUnitId(settings.interstitialAdUnitId))
        return "advert settings: interstitialAdUnitId: expected 16 lowercase hexadecimal digits, "
               "got \"" +
               settings.interstitialAdUnitId + "\"";
    if (!sdk::IsWellFormedAdUnitId(settings.rewardedAdUnitId))
        return "advert settings: rewardedAdUnitId: expected 16 lowercase hexadecimal digits, got "
               "\"" +
               settings.rewardedAdUnitId + "\"";
    // The empty error marks the settings as usable; readers test it before taking the key or ids.
    current = sdk::AdSettingsResult{std::move(settings), {}};
    return {};
}

std::string AdvertSettings::Load(const std::filesystem::path& path) {
    sdk::AdSettingsResult loaded = sdk::LoadAdSettings(path);
    if (!loaded.error.empty()) return loaded.error;
    current = std::move(loaded);
    return {};
}

const sdk::AdSettingsResult& AdvertSettings::Current() {
    if (!current) current = sdk::LoadAdSettings(DevelopmentFilePath());
    // The reference points into `current`, so a later Use or Load changes what its holder sees.
    return *current;
}

std::filesystem::path AdvertSettings::DevelopmentFilePath() {
    // game/ads/advert_settings.cpp -> the source root -> sdk/ads/.
    const std::filesystem::path here(__FILE__);
    return here.parent_path().parent_path().parent_path() / "sdk" / "ads" /
           "default_ad_settings.json";
}

} // namespace game
