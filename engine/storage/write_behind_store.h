// A key-value store whose writes are made on a writer thread, so that a save's fsync never holds
// up a frame: the game's thread queues a write and goes on, reads see every write asked for
// (made or not), and what became of each write is told back on the game's thread.
#pragma once

#include "engine/storage/key_value_store.h"
#include "engine/storage/sqlite_key_value_store.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace engine {

/// KeyValueStore that writes through another store on its own thread.
///
/// Writes are made one at a time in the order asked, each with the wrapped store's own
/// durability (the SQLite store's synchronous FULL commit): a write is acknowledged (true) when
/// queued and durable once Drain returns or its outcome has been told. Quitting drains: the
/// destructor makes every queued write before the thread ends (their outcomes are then not told).
///
/// Reads never wait for the disk once a key is known: the store keeps the value of every key it
/// has written or read (the saved document and a few counters), so reads after a queued write see
/// it. A write that fails forgets its key's value, so the next read asks the wrapped store again
/// and finds what is really stored, as it would without the queue.
///
/// Threads: every call but the log relay's belongs to the thread that made the store (the game's).
/// The wrapped store is used by one thread at a time.
class WriteBehindStore final : public KeyValueStore {
public:
    /// Makes the store to wrap, given the log it must write to (see Open).
    using MakeInner = std::function<std::unique_ptr<KeyValueStore>(StorageErrorLog innerLog)>;

    /// Wraps the store `makeInner` makes, or returns null when it makes none. The wrapped store's
    /// log lines reach `errorLog` on the game's thread: at once when written there (opening),
    /// with the outcomes when written on the writer thread.
    [[nodiscard]] static std::unique_ptr<WriteBehindStore> Open(const MakeInner& makeInner,
                                                                StorageErrorLog errorLog);
    /// The SQLite store of `dataDirectory`, wrapped; `error` as SqliteKeyValueStore::Open's.
    [[nodiscard]] static std::unique_ptr<WriteBehindStore>
    OpenSqlite(const std::filesystem::path& dataDirectory, StorageErrorLog errorLog,
               std::string& error);
    ~WriteBehindStore() override;
    WriteBehindStore(const WriteBehindStore&) = delete; // owns a thread
    WriteBehindStore& operator=(const WriteBehindStore&) = delete;

    /// The wrapped store (for tests that look underneath; never written through).
    [[nodiscard]] const KeyValueStore& Inner() const noexcept { return *inner; }

    // reading
    [[nodiscard]] std::optional<std::string> GetText(std::string_view key) const override;
    [[nodiscard]] std::int32_t GetInteger(std::string_view key,
                                          std::int32_t defaultValue) const override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    [[nodiscard]] std::optional<RawValue> GetRaw(std::string_view key) const override;
    [[nodiscard]] StoreRead Read(std::string_view key) const override;

    // writing: true once queued
    bool SetText(std::string_view key, std::string_view value) override;
    bool SetInteger(std::string_view key, std::int32_t value) override;
    bool SetRaw(std::string_view key, const RawValue& value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    // outcomes
    void SetTextThen(std::string_view key, std::string_view value, WriteOutcome outcome) override;
    void SetIntegerThen(std::string_view key, std::int32_t value, WriteOutcome outcome) override;
    void DeliverOutcomes() override;
    bool Drain() override;

private:
    /// Which call of the wrapped store a write makes (each logs its own failure wording).
    enum class Kind : std::uint8_t { Text, Integer, Raw, Delete, DeleteAll };
    /// One write waiting for the writer thread.
    struct Write {
        std::uint64_t number = 0;
        Kind kind = Kind::Raw;
        std::string key;
        std::optional<RawValue> value; ///< empty for the deletes
        WriteOutcome outcome;
    };
    /// What the store knows a key holds: the last value asked for (empty: absent) and the
    /// number of its write still under way (0: none; the value is on disk).
    struct Known {
        std::optional<RawValue> value;
        std::uint64_t pending = 0;
    };
    /// A finished write's outcome, or a line the wrapped store logged, in the order they came.
    struct Finished {
        WriteOutcome outcome;
        bool written = false;
        bool isLine = false;
        std::string line;
    };
    /// What the log relay and the store share (the relay may outlive a store that failed to
    /// open).
    struct Relay;

    WriteBehindStore(std::unique_ptr<KeyValueStore> inner, std::shared_ptr<Relay> relay);
    bool Queue(Kind kind, std::string_view key, std::optional<RawValue> value,
               WriteOutcome outcome);
    /// The value of `key` as the game sees it, read from the wrapped store when not known (and
    /// why that read failed, when it did).
    [[nodiscard]] StoreRead Look(std::string_view key) const;
    void WriterLoop();
    [[nodiscard]] bool Make(const Write& write);
    /// Settles what is known after `write` (made or failed); called with `mutex` held.
    void Settle(const Write& write, bool written);

    std::unique_ptr<KeyValueStore> inner;
    std::shared_ptr<Relay> relay;
    std::thread::id owner; ///< the game's thread

    mutable std::mutex innerUse; ///< one user of the wrapped store at a time
    // Guarded by the relay's mutex (it shares it, so log lines and outcomes keep their order):
    mutable std::map<std::string, Known, std::less<>> known;
    /// `known` lists every stored key (since a DeleteAll was asked for): others read as absent.
    bool complete = false;
    std::deque<Write> queue;
    bool writing = false;  ///< the writer thread is making a write
    bool stopping = false; ///< the destructor waits for the queue, then the thread ends
    std::uint64_t lastNumber = 0;
    std::condition_variable work;    ///< the writer thread waits here for writes
    std::condition_variable settled; ///< Drain waits here for the queue to empty
    std::thread writer;              ///< last: starts once everything above is made
};

} // namespace engine
