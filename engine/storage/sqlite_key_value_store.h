// The key-value store of real runs: one SQLite file in the data directory. Every write is its own
// committed transaction in write-ahead-log mode, synced to disk before it returns.
#pragma once

#include "engine/storage/key_value_store.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace engine {

class SqliteKeyValueStore;
namespace internal {
struct SqliteConnection; // the SQLite handle and prepared statements, kept out of this header
}

/// Receives one line per storage failure the store recovers from or reports (prefixed "storage: ").
using StorageErrorLog = std::function<void(std::string_view line)>;

/// What SqliteKeyValueStore::Open gives back: the store, or a message naming the path that failed.
struct StoreOpenResult {
    std::unique_ptr<SqliteKeyValueStore> store; ///< null when `error` is set
    std::string error;                          ///< empty on success
};

/// KeyValueStore on an SQLite file.
///
/// Durability: the database runs in WAL mode with synchronous=FULL, so each write's commit is
/// fsynced to the log before the call returns. NORMAL would already survive a process kill (the
/// log is in the OS cache), but may drop the last commits on power loss or an OS crash; a phone
/// loses power often and saves are rare (level ends), so the extra fsync per write is worth it.
///
/// Corruption: a file that is not a database, or whose pages fail the integrity check at open, is
/// renamed to "<name>.corrupt-<UTC time>" (kept for inspection, with its log file), a fresh
/// database is started, and one line goes to the error log. Later failures (disk full) make the
/// single call fail and are logged; they never throw.
///
/// Values keep their SQLite storage class as their kind (INTEGER or TEXT) in a column without
/// type affinity, so a text "12" stays text and an integer 12 stays an integer.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    /// The database file's name inside the data directory.
    static constexpr std::string_view FileName = "store.sqlite3";

    // opening
    /// Creates `dataDirectory` if needed and opens (or creates) its store file. `errorLog` gets
    /// the line about a corrupt file moved aside and later write failures; it may be empty.
    [[nodiscard]] static StoreOpenResult Open(const std::filesystem::path& dataDirectory,
                                              StorageErrorLog errorLog);
    /// Opens the existing store file of `dataDirectory` for reading only: nothing is created,
    /// checked-and-moved or written (every write fails). A missing, unreadable or corrupt file
    /// is an error naming it.
    [[nodiscard]] static StoreOpenResult OpenReadOnly(const std::filesystem::path& dataDirectory,
                                                      StorageErrorLog errorLog);
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete; // owns the connection
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    /// The database file in use.
    [[nodiscard]] const std::filesystem::path& FilePath() const noexcept { return filePath; }

    // reading
    [[nodiscard]] std::optional<std::string> GetText(std::string_view key) const override;
    [[nodiscard]] std::int32_t GetInteger(std::string_view key,
                                          std::int32_t defaultValue) const override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    [[nodiscard]] std::optional<RawValue> GetRaw(std::string_view key) const override;
    [[nodiscard]] StoreRead Read(std::string_view key) const override;

    // writing
    bool SetText(std::string_view key, std::string_view value) override;
    bool SetInteger(std::string_view key, std::int32_t value) override;
    bool SetRaw(std::string_view key, const RawValue& value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

private:
    SqliteKeyValueStore(std::filesystem::path filePath,
                        std::unique_ptr<internal::SqliteConnection> connection,
                        StorageErrorLog errorLog);
    void LogError(std::string_view what) const;
    /// "storage: <what> in <file>: <SQLite's reason>", the line LogError writes.
    [[nodiscard]] std::string ErrorLine(std::string_view what) const;
    /// The value under `key` with its own kind; nullopt when absent, or (logging `failure`, and
    /// putting the line in `error` when given) when the read fails.
    [[nodiscard]] std::optional<RawValue> Lookup(std::string_view key, std::string_view failure,
                                                 std::string* error = nullptr) const;

    std::filesystem::path filePath;
    std::unique_ptr<internal::SqliteConnection> connection;
    StorageErrorLog errorLog;
};

} // namespace engine
