// The nesting check: a SAX pass over the text that keeps only the path to the current value.
#include "engine/assets/json_limits.h"

#include "engine/assets/content_error.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <vector>

namespace engine {
namespace {

/// Follows the path to the current value and stops the parse at the first one too deep.
class DepthWatch {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    explicit DepthWatch(std::size_t maxDepth) : maxDepth(maxDepth) {}

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(number_integer_t) { return Scalar(); }
    bool number_unsigned(number_unsigned_t) { return Scalar(); }
    bool number_float(number_float_t, const string_t&) { return Scalar(); }
    bool string(string_t&) { return Scalar(); }
    bool binary(binary_t&) { return Scalar(); }
    bool start_object(std::size_t) { return Open(false); }
    bool key(string_t& name) {
        path.back().member = name;
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false; // the parser that follows reports it with its position
    }

    std::optional<JsonLimitBreach> breach;

private:
    struct Level {
        bool array = false;
        std::size_t next = 0; // index of the next element of an array
        std::string member;   // the current element's name or index
    };

    /// A value begins inside the innermost container: an array element gets its index.
    void Enter() {
        if (path.empty() || !path.back().array) return;
        path.back().member = fmt::format("{}", path.back().next++);
    }
    bool Scalar() {
        Enter();
        return true;
    }
    bool Open(bool array) {
        Enter();
        if (path.size() >= maxDepth) {
            std::string pointer;
            for (const Level& level : path)
                pointer = AppendPointer(pointer, level.member);
            breach = JsonLimitBreach{
                pointer, fmt::format("nested too deep; expected at most {} levels of arrays and "
                                     "objects",
                                     maxDepth)};
            return false;
        }
        path.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        path.pop_back();
        return true;
    }

    std::size_t maxDepth;
    std::vector<Level> path;
};

} // namespace

std::optional<JsonLimitBreach> FindTooDeepValue(std::string_view text, std::size_t maxDepth) {
    DepthWatch watch(maxDepth);
    try {
        (void)nlohmann::json::sax_parse(text, &watch);
    } catch (const nlohmann::json::exception&) {
        // Left to the parser that follows, like every other syntax error.
    }
    return std::move(watch.breach);
}

std::optional<JsonLimitBreach> CheckJsonLimits(std::string_view text, std::size_t maxBytes,
                                               std::size_t maxDepth) {
    if (text.size() > maxBytes) {
        return JsonLimitBreach{"", fmt::format("too long: {} bytes; expected at most {} bytes",
                                               text.size(), maxBytes)};
    }
    return FindTooDeepValue(text, maxDepth);
}

std::optional<std::string> ReadFileUpTo(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    std::array<char, 65536> chunk{};
    while (text.size() <= limit) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (in.gcount() <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    if (text.size() > limit + 1) text.resize(limit + 1);
    return text;
}

std::string TooLongMessage(std::size_t limit) {
    return fmt::format("too long: more than {} bytes; expected at most {} bytes", limit, limit);
}

} // namespace engine
