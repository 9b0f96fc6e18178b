// The persistent key-value store: text and 32-bit integer values under text keys. The game keeps
// its saved document and a few counters here; the engine chooses the implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A store of text and integer values. A key holds one value of one kind: setting a value of the
/// other kind replaces it, and a read of the other kind answers as if the key were absent (the
/// text of an integer key is empty, the integer of a text key is the caller's default).
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // reading
    /// The text under `key`; empty when the key is absent or holds an integer.
    [[nodiscard]] virtual std::optional<std::string> GetText(std::string_view key) const = 0;
    /// The integer under `key`; `defaultValue` when the key is absent or holds text.
    [[nodiscard]] virtual std::int32_t GetInteger(std::string_view key,
                                                  std::int32_t defaultValue) const = 0;
    /// True when `key` holds a value of either kind.
    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;

    // writing: each call is one committed write, durable once it returns true. A failed write
    // (disk full, file gone) returns false, is logged by the store and leaves the old value.
    virtual bool SetText(std::string_view key, std::string_view value) = 0;
    virtual bool SetInteger(std::string_view key, std::int32_t value) = 0;
    /// Removes `key`; true also when it was absent.
    virtual bool DeleteKey(std::string_view key) = 0;
    /// Removes every key.
    virtual bool DeleteAll() = 0;
};

} // namespace engine
