// The persistent key-value store: text and 32-bit integer values under text keys. The game keeps
// its saved document and a few counters here; the engine chooses the implementation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// Bytes stored as such (no text encoding), as a store file written by other means may hold.
struct StoredBytes {
    std::string bytes;
    friend bool operator==(const StoredBytes&, const StoredBytes&) = default;
};

/// A stored value of any kind, exactly as held: a 64-bit integer, a real, text or bytes. What a
/// reader that must not lose a value it cannot interpret (one of a kind it does not expect) uses.
using RawValue = std::variant<std::int64_t, double, std::string, StoredBytes>;

/// One read that tells an absent key from a read that failed.
struct StoreRead {
    std::optional<RawValue> value; ///< empty: the key is absent, or the read failed
    std::string error; ///< why the read failed (locked, damaged, I/O); empty: it did not
};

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
    /// True when `key` holds a value of any kind.
    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
    /// The value under `key` whatever its kind; empty when the key is absent.
    [[nodiscard]] virtual std::optional<RawValue> GetRaw(std::string_view key) const = 0;
    /// Like GetRaw, but a read that failed says why instead of answering "absent": what a reader
    /// that would otherwise start afresh, and overwrite what it could not read, asks. A store
    /// whose reads cannot fail keeps this default.
    [[nodiscard]] virtual StoreRead Read(std::string_view key) const { return {GetRaw(key), {}}; }

    // writing: each call is one committed write, durable once it returns true. A failed write
    // (disk full, file gone) returns false, is logged by the store and leaves the old value.
    virtual bool SetText(std::string_view key, std::string_view value) = 0;
    virtual bool SetInteger(std::string_view key, std::int32_t value) = 0;
    /// Stores `value` with its own kind: GetRaw gives back the same kind and bytes.
    virtual bool SetRaw(std::string_view key, const RawValue& value) = 0;
    /// Removes `key`; true also when it was absent.
    virtual bool DeleteKey(std::string_view key) = 0;
    /// Removes every key.
    virtual bool DeleteAll() = 0;
};

} // namespace engine
