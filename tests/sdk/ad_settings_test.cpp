// The advert settings file: what it accepts, and the message for each thing it refuses.
#include "sdk/ads/ad_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sdk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The key is exactly 86 characters long (5 + 23 + 26 + 10 + 2 + 20), the length the parser
// demands, and it holds both '-' and '_' so that those are shown to be accepted. The 85 and the
// column 99 expected further down are worked out from this length.
const std::string GoodKey =
    "Ab3_-defghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_abcdefghijklmnopqrst";

// Built anew on every call, so a test can spoil its own copy without affecting the next one.
nlohmann::json GoodSettings() {
    return {{"sdkKey", GoodKey},
            {"interstitialAdUnitId", "0123456789abcdef"},
            {"rewardedAdUnitId", "fedcba9876543210"}};
}

TEST(AdSettings, ReadsTheSettingsAndDefaultsTheRest) {
    nlohmann::json json = GoodSettings();
    json["localNetwork"] = {{"fillProbability", 0.25}, {"rewardedViewerClosesEarly", true}};
    const AdSettingsResult result = ParseAdSettings(json.dump(), "ads.json");
    // Stops the test on an error, since the member checks below mean nothing for settings that
    // failed to parse.
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.settings.sdkKey, GoodKey);
    EXPECT_EQ(result.settings.interstitialAdUnitId, "0123456789abcdef");
    EXPECT_EQ(result.settings.rewardedAdUnitId, "fedcba9876543210");
    // Exact comparison is fine here because 0.25 has an exact binary form.
    EXPECT_EQ(result.settings.localNetwork.fillProbability, 0.25);
    EXPECT_TRUE(result.settings.localNetwork.rewardedViewerClosesEarly);
    // The delay was left out of the JSON, so it must equal that of a default-built struct.
    // Comparing with the struct instead of a number lets the default change without breaking this
    // test.
    EXPECT_EQ(result.settings.localNetwork.loadDelaySeconds,
              LocalAdNetworkSettings{}.loadDelaySeconds);
}

TEST(AdSettings, TheShippedDevelopmentFileIsValid) {
    // Three parent_path() calls climb from the test source to tests/sdk, then tests, then the root
    // that holds sdk/. Moving this test to another depth means changing their number.
    const AdSettingsResult result =
        LoadAdSettings(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                       "sdk/ads/default_ad_settings.json");
    EXPECT_EQ(result.error, "");
}

TEST(AdSettings, BadSettingsNameTheFileAndTheMember) {
    // Each case makes one change to good settings, so the message can only come from that change.
    // The whole message is compared: file, JSON path, what was expected and what was found.
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
        std::string message;
    };
    // Key refusals give only a length or a kind, whereas a bad unit id is quoted back. Keep that
    // difference when adding cases, as the key must stay out of messages.
    const Case cases[] = {
        {"key missing", [](auto& j) { j.erase("sdkKey"); },
         "ads.json: /sdkKey: missing (expected text)"},
        {"key too short", [](auto& j) { j["sdkKey"] = GoodKey.substr(1); },
         "ads.json: /sdkKey: expected 86 characters from the letters, the digits, '-' and '_', "
         "got 85 characters"},
        {"key with a bad character", [](auto& j) { j["sdkKey"] = "+" + GoodKey.substr(1); },
         "ads.json: /sdkKey: expected 86 characters from the letters, the digits, '-' and '_', "
         "got 86 characters with others among them"},
        {"key not text", [](auto& j) { j["sdkKey"] = 12; },
         "ads.json: /sdkKey: expected text, got number"},
        {"interstitial unit upper case",
         [](auto& j) { j["interstitialAdUnitId"] = "0123456789ABCDEF"; },
         "ads.json: /interstitialAdUnitId: expected 16 lowercase hexadecimal digits, got "
         "\"0123456789ABCDEF\""},
        {"rewarded unit too long", [](auto& j) { j["rewardedAdUnitId"] = "0123456789abcdef0"; },
         "ads.json: /rewardedAdUnitId: expected 16 lowercase hexadecimal digits, got "
         "\"0123456789abcdef0\""},
        {"rewarded unit missing", [](auto& j) { j.erase("rewardedAdUnitId"); },
         "ads.json: /rewardedAdUnitId: missing (expected text)"},
        {"misspelt member", [](auto& j) { j["sdkkey"] = "x"; },
         "ads.json: /sdkkey: unknown member (expected one of sdkKey, interstitialAdUnitId, "
         "rewardedAdUnitId, localNetwork)"},
        {"probability above one",
         [](auto& j) {
             // The double braces make the JSON library build an object from a list of name and
             // value pairs; with single braces this would be a two-element array.
             j["localNetwork"] = {{"fillProbability", 1.5}};
         },
         "ads.json: /localNetwork/fillProbability: expected a number from 0 to 1, got 1.5"},
        {"negative delay",
         [](auto& j) {
             j["localNetwork"] = {{"loadDelaySeconds", -1}};
         },
         "ads.json: /localNetwork/loadDelaySeconds: expected a number of seconds from 0 to "
         "3600, got -1"},
        {"duration as text",
         [](auto& j) {
             j["localNetwork"] = {{"advertDurationSeconds", "5"}};
         },
         "ads.json: /localNetwork/advertDurationSeconds: expected a number of seconds from 0 to "
         "3600, got string"},
        {"early close as a number",
         [](auto& j) {
             // A number does not stand in for a boolean, even when it is 1.
             j["localNetwork"] = {{"rewardedViewerClosesEarly", 1}};
         },
         "ads.json: /localNetwork/rewardedViewerClosesEarly: expected true or false, got number"},
        {"network settings not an object", [](auto& j) { j["localNetwork"] = 3; },
         "ads.json: /localNetwork: expected an object, got number"},
        {"not an object", [](auto& j) { j = nlohmann::json::array(); },
         "ads.json: expected an object at the top, got array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from good settings, because the previous case may have erased a member or
        // replaced the whole document.
        nlohmann::json json = GoodSettings();
        c.change(json);
        const AdSettingsResult result = ParseAdSettings(json.dump(), "ads.json");
        EXPECT_EQ(result.error, c.message);
    }
}

TEST(AdSettings, MessagesNeverRepeatTheKey) {
    // A key of the wrong length, and a file cut off inside the key's text.
    nlohmann::json json = GoodSettings();
    json["sdkKey"] = GoodKey + "x";
    // The second text has neither the closing quote nor the brace, so it fails in the JSON parser
    // itself, whose own error text could otherwise quote the input.
    const std::string texts[] = {json.dump(), "{\"sdkKey\": \"" + GoodKey};
    for (const std::string& text : texts) {
        const AdSettingsResult result = ParseAdSettings(text, "ads.json");
        // Guards the next check: an empty error would also pass for one without the key.
        EXPECT_THAT(result.error, HasSubstr("ads.json: "));
        EXPECT_THAT(result.error, Not(HasSubstr(GoodKey.substr(0, 20))));
    }
    // The opening {"sdkKey": " takes 12 characters and the key 86, so the input ends after column
    // 98 and the fault is reported at 99.
    EXPECT_EQ(ParseAdSettings("{\"sdkKey\": \"" + GoodKey, "ads.json").error,
              "ads.json: not valid JSON (line 1, column 99)");
}

TEST(AdSettings, NumberTooLargeForADoubleIsAnError) {
    // The required members are missing too, yet only the number is reported, because parsing fails
    // before members are checked.
    const AdSettingsResult result =
        ParseAdSettings(R"({"localNetwork": {"advertDurationSeconds": 1e999}})", "ads.json");
    EXPECT_EQ(result.error, "ads.json: not valid JSON (a number is too large)");
}

TEST(AdSettings, TextsPastTheLimitsAreRefusedBeforeTheyAreRead) {
    // The brackets balance, so the text is valid JSON and only its depth can get it refused.
    const std::string deep =
        R"({"localNetwork": )" + std::string(300, '[') + std::string(300, ']') + "}";
    // The long text is 12 opening characters, 70000 of key and 2 closing ones, hence 70014 bytes.
    // Its key is also of the wrong length, but the size is reported first.
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"nested too deep", deep,
         "ads.json: /localNetwork" +
             [] {
                 std::string p;
                 // The top object is level 1 and the array at /localNetwork level 2, so the array
                 // after 255 steps of "/0" is level 257, the first one past the limit.
                 for (int i = 0; i < 255; ++i)
                     p += "/0";
                 return p;
             }() +
             ": nested too deep; expected at most 256 levels of arrays and objects"},
        {"too long", R"({"sdkKey": ")" + std::string(70000, 'a') + "\"}",
         "ads.json: too long: 70014 bytes; expected at most 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseAdSettings(c.text, "ads.json").error, c.message);
    }
    // An endless file is read only as far as the limit.
    EXPECT_EQ(LoadAdSettings("/dev/zero").error,
              "/dev/zero: too long: 65537 bytes; expected at most 65536 bytes");
}

TEST(AdSettings, UnreadableFileIsNamed) {
    const AdSettingsResult result = LoadAdSettings("/nonexistent/ads.json");
    EXPECT_EQ(result.error, "/nonexistent/ads.json: cannot read the advert settings file");
}

} // namespace
} // namespace sdk
