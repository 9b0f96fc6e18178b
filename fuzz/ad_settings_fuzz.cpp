// The advert settings file. Settings that parse must hold what the parser promises: well-formed
// key and unit ids and the local network's numbers inside their ranges.
#include "fuzz/fuzz_support.h"
#include "sdk/ads/ad_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool Within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sdk::AdSettingsResult result =
        sdk::ParseAdSettings(fuzz::AsText(data, size), "ad_settings.json");
    if (!result.error.empty()) return 0;
    const sdk::AdSettings& s = result.settings;
    const sdk::LocalAdNetworkSettings& n = s.localNetwork;
    if (!sdk::IsWellFormedSdkKey(s.sdkKey) || !sdk::IsWellFormedAdUnitId(s.interstitialAdUnitId) ||
        !sdk::IsWellFormedAdUnitId(s.rewardedAdUnitId) ||
        !Within(n.loadDelaySeconds, 0.0, 3600.0) || !Within(n.fillProbability, 0.0, 1.0) ||
        !Within(n.displayFailureProbability, 0.0, 1.0) ||
        !Within(n.advertDurationSeconds, 0.0, 3600.0)) {
        std::fprintf(stderr, "advert settings were accepted with values out of their ranges\n");
        std::abort();
    }
    return 0;
}
