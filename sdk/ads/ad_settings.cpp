// Reading and checking the advert settings file.
#include "sdk/ads/ad_settings.h"

#include "engine/assets/json_limits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace sdk {

namespace {

// Turns advert settings text into an AdSettings plus one error message. LoadAdSettings reads the
// file under a size cap and hands the text to ParseAdSettings, which checks the limits, parses,
// insists on an object at the top and then takes the members through a SettingsReader. The reader
// keeps only its first failure, so the order of the checks decides which message is reported.
// Member checks carry on after a failure, so the settings may be partly filled when the error is
// set: look at the error before using them.
constexpr std::size_t SdkKeyLength = 86;
constexpr std::size_t AdUnitIdLength = 16;

/// Builds "<source>: <pointer>: <what>" messages and remembers the first one.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view sourceName) : source(sourceName) {}

    // The error text doubles as the failure flag, so a successful read is one that leaves it
    // empty.
    [[nodiscard]] bool Failed() const noexcept { return !error.empty(); }
    [[nodiscard]] const std::string& Error() const noexcept { return error; }

    void Fail(std::string_view pointer, std::string_view what) {
        // Later failures are dropped, which lets callers keep checking without testing for an
        // earlier one.
        if (Failed()) return;
        error = source;
        error += ": ";
        // An empty pointer means the whole document, as with a syntax error, and leaves out the
        // middle part of the message.
        if (!pointer.empty()) {
            error += pointer;
            error += ": ";
        }
        error += what;
    }

    /// Rejects members other than `known`, so that a misspelt setting is not silently ignored.
    void OnlyMembers(const nlohmann::json& object, std::string_view pointer,
                     std::initializer_list<std::string_view> known) {
        // Each unknown member calls Fail, but only the first one met ends up in the message.
        for (const auto& item : object.items()) {
            if (std::find(known.begin(), known.end(), item.key()) != known.end()) continue;
            std::string expected;
            for (const std::string_view name : known)
                expected += (expected.empty() ? "" : ", ") + std::string(name);
            Fail(std::string(pointer) + "/" + item.key(),
                 "unknown member (expected one of " + expected + ")");
        }
    }

    [[nodiscard]] std::optional<std::string>
    RequiredText(const nlohmann::json& object, std::string_view pointer, const char* name) {
        const std::string memberPointer = std::string(pointer) + "/" + name;
        const auto found = object.find(name);
        if (found == object.end()) {
            Fail(memberPointer, "missing (expected text)");
            return std::nullopt;
        }
        // A JSON null is present but not text, so it gets this message with "got null" and not the
        // one for a missing member.
        if (!found->is_string()) {
            Fail(memberPointer, std::string("expected text, got ") + found->type_name());
            return std::nullopt;
        }
        return found->get<std::string>();
    }

    void OptionalNumber(const nlohmann::json& object, std::string_view pointer, const char* name,
                        double low, double high, std::string_view range, double& value) {
        // An absent member leaves the value as it was, so the default from the settings struct
        // stands.
        const auto found = object.find(name);
        if (found == object.end()) return;
        const std::string memberPointer = std::string(pointer) + "/" + name;
        if (!found->is_number()) {
            Fail(memberPointer, std::string("expected a number ") + std::string(range) + ", got " +
                                    found->type_name());
            return;
        }
        const double number = found->get<double>();
        // Both bounds are allowed, so a probability of exactly 0 or 1 passes.
        if (!std::isfinite(number) || number < low || number > high) {
            std::ostringstream got;
            got << number;
            Fail(memberPointer, "expected a number " + std::string(range) + ", got " + got.str());
            return;
        }
        // Written only after every check, so a refused number leaves the default in place.
        value = number;
    }

    void OptionalBool(const nlohmann::json& object, std::string_view pointer, const char* name,
                      bool& value) {
        const auto found = object.find(name);
        if (found == object.end()) return;
        if (!found->is_boolean()) {
            Fail(std::string(pointer) + "/" + name,
                 std::string("expected true or false, got ") + found->type_name());
            return;
        }
        value = found->get<bool>();
    }

private:
    // An owned copy, so the view given to the constructor need not outlive it.
    std::string source;
    std::string error;
};

/// A unit id as shown in a message: quoted, cut short if long (unit ids are not secret).
[[nodiscard]] std::string Shown(std::string_view text) {
    constexpr std::size_t Longest = 40;
    std::string shown = "\"" + std::string(text.substr(0, Longest));
    // The dots appear only when something was cut: 40 characters are shown whole, 41 as the first
    // 40 and dots.
    shown += text.size() > Longest ? "...\"" : "\"";
    return shown;
}

/// "line L, column C" of the 1-based byte offset where parsing stopped.
[[nodiscard]] std::string Position(std::string_view text, std::size_t byte) {
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            // Columns count bytes, so a character of two UTF-8 bytes moves the column by two.
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

bool IsWellFormedSdkKey(std::string_view sdkKey) noexcept {
    // The length is compared first, so empty text fails at once. The ranges are spelt out so that
    // the locale has no say in what counts as a letter.
    return sdkKey.size() == SdkKeyLength && std::all_of(sdkKey.begin(), sdkKey.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

bool IsWellFormedAdUnitId(std::string_view adUnitId) noexcept {
    // Uppercase digits are refused, so an id has one accepted spelling.
    return adUnitId.size() == AdUnitIdLength &&
           std::all_of(adUnitId.begin(), adUnitId.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

AdSettingsResult ParseAdSettings(std::string_view jsonText, std::string_view sourceName) {
    AdSettingsResult result;
    SettingsReader reader(sourceName);
    // Runs before the parser, so text that breaches the limits is never parsed.
    if (const auto breach = engine::CheckJsonLimits(jsonText, engine::MaxSettingsFileBytes)) {
        reader.Fail(breach->pointer, breach->message);
        result.error = reader.Error();
        return result;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(jsonText);
    } catch (const nlohmann::json::parse_error& error) {
        // Only the position: the parser's own message quotes the text it read last, which may
        // be the key.
        reader.Fail("", "not valid JSON (" + Position(jsonText, error.byte) + ")");
        result.error = reader.Error();
        return result;
    } catch (const nlohmann::json::out_of_range&) {
        // A number too large for a double ("1e999") is refused without a position.
        reader.Fail("", "not valid JSON (a number is too large)");
        result.error = reader.Error();
        return result;
    }
    if (!root.is_object()) {
        reader.Fail("", std::string("expected an object at the top, got ") + root.type_name());
        result.error = reader.Error();
        return result;
    }
    // Comes before the required members so that a misspelling is named as such: "sdkkey" is
    // reported as an unknown member, and the missing "sdkKey" found afterwards is dropped.
    reader.OnlyMembers(root, "",
                       {"sdkKey", "interstitialAdUnitId", "rewardedAdUnitId", "localNetwork"});

    // A reference into the result, so members are filled in place as they are read.
    AdSettings& settings = result.settings;
    if (const auto key = reader.RequiredText(root, "", "sdkKey")) {
        // The key is secret-like: the message describes it but never repeats it.
        if (!IsWellFormedSdkKey(*key))
            reader.Fail("/sdkKey",
                        "expected 86 characters from the letters, the digits, '-' "
                        "and '_', got " +
                            std::to_string(key->size()) + " characters" +
                            (key->size() == SdkKeyLength ? " with others among them" : ""));
        // Stored even when malformed; the error set above is what marks the result as failed.
        settings.sdkKey = *key;
    }
    // Pairs each member name with the field it fills, so both ids go through the same check. The
    // interstitial id comes first and wins if both are wrong.
    for (const auto& [name, target] :
         {std::pair{"interstitialAdUnitId", &settings.interstitialAdUnitId},
          std::pair{"rewardedAdUnitId", &settings.rewardedAdUnitId}}) {
        if (const auto unit = reader.RequiredText(root, "", name)) {
            if (!IsWellFormedAdUnitId(*unit))
                reader.Fail(std::string("/") + name,
                            "expected 16 lowercase hexadecimal digits, got " + Shown(*unit));
            *target = *unit;
        }
    }

    // The section is optional: without it the local network keeps all its defaults, and inside it
    // each member may be left out too.
    if (const auto local = root.find("localNetwork"); local != root.end()) {
        constexpr std::string_view Pointer = "/localNetwork";
        if (!local->is_object()) {
            reader.Fail(Pointer, std::string("expected an object, got ") + local->type_name());
        } else {
            LocalAdNetworkSettings& network = settings.localNetwork;
            reader.OnlyMembers(*local, Pointer,
                               {"loadDelaySeconds", "fillProbability", "displayFailureProbability",
                                "advertDurationSeconds", "rewardedViewerClosesEarly"});
            constexpr double Hour = 3600.0;
            reader.OptionalNumber(*local, Pointer, "loadDelaySeconds", 0.0, Hour,
                                  "of seconds from 0 to 3600", network.loadDelaySeconds);
            reader.OptionalNumber(*local, Pointer, "fillProbability", 0.0, 1.0, "from 0 to 1",
                                  network.fillProbability);
            reader.OptionalNumber(*local, Pointer, "displayFailureProbability", 0.0, 1.0,
                                  "from 0 to 1", network.displayFailureProbability);
            reader.OptionalNumber(*local, Pointer, "advertDurationSeconds", 0.0, Hour,
                                  "of seconds from 0 to 3600", network.advertDurationSeconds);
            reader.OptionalBool(*local, Pointer, "rewardedViewerClosesEarly",
                                network.rewardedViewerClosesEarly);
        }
    }
    // Stays empty if no check failed, which is how callers recognise success.
    result.error = reader.Error();
    return result;
}

AdSettingsResult LoadAdSettings(const std::filesystem::path& path) {
    const std::optional<std::string> text =
        engine::ReadFileUpTo(path, engine::MaxSettingsFileBytes);
    // No text means the read gave nothing to parse, so the message carries the path alone, without
    // a member pointer.
    if (!text) {
        AdSettingsResult result;
        result.error = path.string() + ": cannot read the advert settings file";
        return result;
    }
    // The path becomes the source name, so parse errors start with the file just as the read error
    // does.
    return ParseAdSettings(*text, path.string());
}

} // namespace sdk
