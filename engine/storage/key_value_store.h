// The persistent key-value store: text and 32-bit integer values under text keys. The game keeps
// its saved document and a few counters here; the engine chooses the implementation.
#pragma once

#include <cstdint>
#include <functional>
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

/// Hears what became of one write: true once it is durable, false when it failed (the store has
/// logged why).
using WriteOutcome = std::function<void(bool written)>;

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

    // writing: each call is one committed write. A store that writes as it is called returns
    // true once the write is durable; a failed write (disk full, file gone) returns false, is
    // logged by the store and leaves the old value. A store that writes in the background
    // (WriteBehindStore) returns true once the write is queued and tells failures later.
    virtual bool SetText(std::string_view key, std::string_view value) = 0;
    virtual bool SetInteger(std::string_view key, std::int32_t value) = 0;
    /// Stores `value` with its own kind: GetRaw gives back the same kind and bytes.
    virtual bool SetRaw(std::string_view key, const RawValue& value) = 0;
    /// Removes `key`; true also when it was absent.
    virtual bool DeleteKey(std::string_view key) = 0;
    /// Removes every key.
    virtual bool DeleteAll() = 0;

    // outcomes: a store that writes as it is called keeps these defaults
    /// SetText that tells `outcome` what became of the write, on the thread that asked: before
    /// returning in a store that writes as it is called; from a later DeliverOutcomes or Drain
    /// in one that writes in the background.
    virtual void SetTextThen(std::string_view key, std::string_view value, WriteOutcome outcome) {
        const bool written = SetText(key, value);
        if (outcome) outcome(written);
    }
    /// SetInteger that tells `outcome` what became of the write, as SetTextThen.
    virtual void SetIntegerThen(std::string_view key, std::int32_t value, WriteOutcome outcome) {
        const bool written = SetInteger(key, value);
        if (outcome) outcome(written);
    }
    /// Tells the outcomes (and the log lines) of the writes finished since the last call. The
    /// Storage module calls it at the start of every frame.
    virtual void DeliverOutcomes() {}
    /// Waits until every write asked for so far has been made, then delivers their outcomes.
    /// False when one of the writes it waited for failed; a store that writes as it is called
    /// has nothing to wait for and says true (each write's own result told its failure).
    virtual bool Drain() { return true; }
};

} // namespace engine
