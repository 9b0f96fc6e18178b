#pragma once
// Limits every reader of outside JSON keeps: how deep values may nest and how long a text may
// be. Nesting is checked by a pass that builds nothing, so a hostile text is refused before any
// tree exists whose building, copying or destruction could recurse that deep.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Arrays and objects nested deeper than this are refused (the outermost value is depth 1).
inline constexpr std::size_t MaxJsonDepth = 256;
/// The longest content file (scene, template, asset, build list): far above any authored one.
inline constexpr std::size_t MaxContentFileBytes = std::size_t{16} << 20;
/// The longest record text kept in the store (the saved game and its like).
inline constexpr std::size_t MaxRecordTextBytes = std::size_t{1} << 20;

/// Advert and other settings files.
inline constexpr std::size_t MaxSettingsFileBytes = std::size_t{64} << 10;

/// Where a text breaks a limit: the JSON pointer of the value at fault ("" for the whole text)
/// and what was expected.
struct JsonLimitBreach {
    std::string pointer;
    std::string message;
};

/// The first value of `text` nested deeper than `maxDepth`, or nothing. Syntax errors are not
/// reported here: the check stops at them and leaves them to the parser that follows.
[[nodiscard]] std::optional<JsonLimitBreach> FindTooDeepValue(std::string_view text,
                                                              std::size_t maxDepth = MaxJsonDepth);

/// Both limits: a text longer than `maxBytes`, then a value nested too deep.
[[nodiscard]] std::optional<JsonLimitBreach>
CheckJsonLimits(std::string_view text, std::size_t maxBytes, std::size_t maxDepth = MaxJsonDepth);

/// The bytes of the file at `path`, at most `limit` + 1 of them: enough to tell a file that is
/// too long without reading an endless one (a pipe, /dev/zero). Nothing when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadFileUpTo(const std::filesystem::path& path,
                                                      std::size_t limit);

/// "too long: more than L bytes; expected at most L bytes", for a text ReadFileUpTo cut.
[[nodiscard]] std::string TooLongMessage(std::size_t limit);

} // namespace engine
