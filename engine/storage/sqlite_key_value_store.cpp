// SQLite key-value store: opening (with recovery from a corrupt file) and the prepared statements.
#include "engine/storage/sqlite_key_value_store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

namespace engine {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

constexpr int BusyTimeoutMilliseconds = 2000; // a second process on the same data directory

/// Resets a statement and its bindings when a call is done with it, whatever path it leaves by.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) noexcept : statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* statement;
};

[[nodiscard]] bool IsCorruption(int resultCode) noexcept {
    const int primary = resultCode & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

[[nodiscard]] std::string UtcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

[[nodiscard]] std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

enum class OpenOutcome { Opened, Corrupt, Failed };

} // namespace

struct internal::SqliteConnection {
    Database db;
    Statement getValue;
    Statement setValue; // text or integer: the bound value's kind is stored with it
    Statement deleteKey;
    Statement deleteAll;
};

namespace {

struct OpenAttempt {
    OpenOutcome outcome = OpenOutcome::Failed;
    std::unique_ptr<internal::SqliteConnection> connection;
    std::string message; // SQLite's words for what went wrong
};

/// Runs one statement that may return rows; `firstRow` gets the first column of the first row.
[[nodiscard]] int RunPragma(sqlite3* db, const char* sql, std::string* firstRow) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (first && firstRow != nullptr) {
            const auto* text = sqlite3_column_text(statement.get(), 0);
            *firstRow = text != nullptr ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

/// Compiles the connection's statements once; the first failure's code, else SQLITE_OK.
[[nodiscard]] int PrepareStatements(sqlite3* db, internal::SqliteConnection& connection) {
    const std::pair<Statement*, const char*> statements[] = {
        {&connection.getValue, "SELECT value FROM entries WHERE key = ?1"},
        {&connection.setValue, "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                               "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
        {&connection.deleteKey, "DELETE FROM entries WHERE key = ?1"},
        {&connection.deleteAll, "DELETE FROM entries"},
    };
    for (const auto& [slot, sql] : statements) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        slot->reset(raw);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

/// An attempt that failed with SQLite's code `rc` (on `db`, when it was opened).
[[nodiscard]] OpenAttempt FailedOpen(int rc, sqlite3* db) {
    OpenAttempt attempt;
    attempt.outcome = IsCorruption(rc) ? OpenOutcome::Corrupt : OpenOutcome::Failed;
    attempt.message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return attempt;
}

/// The last steps of both opens: the integrity check (the first statement to read every page,
/// so garbage and damaged pages show up before the game has read or written anything), the
/// table when `createTable` is given, and the compiled statements.
[[nodiscard]] OpenAttempt CheckAndConnect(Database db, const char* createTable) {
    std::string check;
    if (const int rc = RunPragma(db.get(), "PRAGMA quick_check", &check); rc != SQLITE_OK)
        return FailedOpen(rc, db.get());
    OpenAttempt attempt;
    if (check != "ok") {
        attempt.outcome = OpenOutcome::Corrupt;
        attempt.message = "integrity check failed: " + check;
        return attempt;
    }
    if (createTable != nullptr) {
        if (const int rc = RunPragma(db.get(), createTable, nullptr); rc != SQLITE_OK)
            return FailedOpen(rc, db.get());
    }
    auto connection = std::make_unique<internal::SqliteConnection>();
    if (const int rc = PrepareStatements(db.get(), *connection); rc != SQLITE_OK)
        return FailedOpen(rc, db.get());
    connection->db = std::move(db);
    attempt.outcome = OpenOutcome::Opened;
    attempt.connection = std::move(connection);
    return attempt;
}

[[nodiscard]] OpenAttempt TryOpen(const std::filesystem::path& file) {
    OpenAttempt attempt;

    sqlite3* rawDb = nullptr;
    const int openRc =
        sqlite3_open_v2(file.c_str(), &rawDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(rawDb); // closed on every path, also when opening failed
    if (openRc != SQLITE_OK) return FailedOpen(openRc, db.get());
    sqlite3_extended_result_codes(db.get(), 1);
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        attempt.message = "the file is read-only";
        return attempt;
    }
    sqlite3_busy_timeout(db.get(), BusyTimeoutMilliseconds);

    // The first statements read the file header and every page: garbage and damaged pages show
    // up here, before the game has read or written anything.
    std::string journalMode;
    if (const int rc = RunPragma(db.get(), "PRAGMA journal_mode=WAL", &journalMode);
        rc != SQLITE_OK)
        return FailedOpen(rc, db.get());
    if (journalMode != "wal") {
        attempt.message = "cannot switch to write-ahead logging (journal mode " + journalMode + ")";
        return attempt;
    }
    if (const int rc = RunPragma(db.get(), "PRAGMA synchronous=FULL", nullptr); rc != SQLITE_OK)
        return FailedOpen(rc, db.get());
    // No type on `value`: SQLite keeps each value's own storage class, which is its kind.
    return CheckAndConnect(std::move(db),
                           "CREATE TABLE IF NOT EXISTS entries ("
                           "key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
}

/// Renames `file` (and its write-ahead log, which belongs to it) to a free
/// "<name>.corrupt-<UTC time>[-n]" name next to it; returns the new name, or empty and `error`.
[[nodiscard]] std::filesystem::path MoveAside(const std::filesystem::path& file,
                                              std::string& error) {
    const std::string stem = file.string() + ".corrupt-" + UtcTimestamp();
    std::filesystem::path aside = stem;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(aside, ec) && n < 1000; ++n)
        aside = stem + "-" + std::to_string(n);
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A stale log left next to a fresh database would be replayed into it: it moves along.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path companion = file.string() + suffix;
        if (std::filesystem::exists(companion, ec))
            std::filesystem::rename(companion, aside.string() + suffix, ec);
    }
    return aside;
}

} // namespace

StoreOpenResult SqliteKeyValueStore::Open(const std::filesystem::path& dataDirectory,
                                          StorageErrorLog errorLog) {
    StoreOpenResult result;
    std::error_code ec;
    if (std::filesystem::exists(dataDirectory, ec) &&
        !std::filesystem::is_directory(dataDirectory, ec)) {
        result.error =
            "storage: the data directory " + Quoted(dataDirectory) + " is not a directory";
        return result;
    }
    std::filesystem::create_directories(dataDirectory, ec);
    if (ec) {
        result.error = "storage: cannot create the data directory " + Quoted(dataDirectory) + ": " +
                       ec.message();
        return result;
    }

    const std::filesystem::path file = dataDirectory / FileName;
    OpenAttempt attempt = TryOpen(file);
    if (attempt.outcome == OpenOutcome::Corrupt) {
        std::string moveError;
        const std::filesystem::path aside = MoveAside(file, moveError);
        if (aside.empty()) {
            result.error = "storage: the database " + Quoted(file) + " is corrupt (" +
                           attempt.message + ") and cannot be moved aside: " + moveError;
            return result;
        }
        if (errorLog)
            errorLog("storage: the database " + Quoted(file) + " was corrupt (" + attempt.message +
                     "); moved it to " + Quoted(aside) + " and started a fresh one");
        attempt = TryOpen(file);
    }
    if (attempt.outcome != OpenOutcome::Opened) {
        result.error = "storage: cannot open the database " + Quoted(file) + ": " + attempt.message;
        return result;
    }
    result.store.reset(
        new SqliteKeyValueStore(file, std::move(attempt.connection), std::move(errorLog)));
    return result;
}

namespace {

/// A read-only connection to `file`: no journal switch, no table made, but the same integrity
/// check, so a damaged file is told rather than half read.
[[nodiscard]] OpenAttempt TryOpenReadOnly(const std::filesystem::path& file) {
    // Without a write-ahead log beside it the file holds every commit: opened as immutable, the
    // look makes no lock or log files. With one, SQLite must read the log and may add its index.
    std::error_code ec;
    const bool hasLog = std::filesystem::exists(file.string() + "-wal", ec);
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#')
            uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else
            uri += c;
    }
    if (!hasLog) uri += "?immutable=1";
    sqlite3* rawDb = nullptr;
    const int openRc = sqlite3_open_v2(
        uri.c_str(), &rawDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    Database db(rawDb);
    if (openRc != SQLITE_OK) return FailedOpen(openRc, db.get());
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), BusyTimeoutMilliseconds);
    // The writing statements compile on a read-only connection and fail when run.
    return CheckAndConnect(std::move(db), nullptr);
}

} // namespace

StoreOpenResult SqliteKeyValueStore::OpenReadOnly(const std::filesystem::path& dataDirectory,
                                                  StorageErrorLog errorLog) {
    StoreOpenResult result;
    const std::filesystem::path file = dataDirectory / FileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.error = "storage: no database file " + Quoted(file);
        return result;
    }
    OpenAttempt attempt = TryOpenReadOnly(file);
    if (attempt.outcome != OpenOutcome::Opened) {
        result.error =
            "storage: cannot read the database " + Quoted(file) + ": " +
            (attempt.outcome == OpenOutcome::Corrupt ? "it is corrupt (" + attempt.message + ")"
                                                     : attempt.message);
        return result;
    }
    result.store.reset(
        new SqliteKeyValueStore(file, std::move(attempt.connection), std::move(errorLog)));
    return result;
}

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path filePath,
                                         std::unique_ptr<internal::SqliteConnection> connection,
                                         StorageErrorLog errorLog)
    : filePath(std::move(filePath)), connection(std::move(connection)),
      errorLog(std::move(errorLog)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::string SqliteKeyValueStore::ErrorLine(std::string_view what) const {
    std::string line = "storage: ";
    line += what;
    line += " in ";
    line += Quoted(filePath);
    line += ": ";
    line += sqlite3_errmsg(connection->db.get());
    return line;
}

void SqliteKeyValueStore::LogError(std::string_view what) const {
    if (errorLog) errorLog(ErrorLine(what));
}

namespace {

void BindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

} // namespace

std::optional<std::string> SqliteKeyValueStore::GetText(std::string_view key) const {
    std::optional<RawValue> value = Lookup(key, "reading text failed");
    auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (text == nullptr) return std::nullopt;
    return std::move(*text);
}

std::int32_t SqliteKeyValueStore::GetInteger(std::string_view key,
                                             std::int32_t defaultValue) const {
    const std::optional<RawValue> value = Lookup(key, "reading an integer failed");
    const auto* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    // Only this store writes the file, but a wider value written by hand must not wrap.
    if (integer == nullptr || *integer < std::numeric_limits<std::int32_t>::min() ||
        *integer > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*integer);
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const {
    sqlite3_stmt* statement = connection->getValue.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) LogError("looking up a key failed");
    return false;
}

std::optional<RawValue> SqliteKeyValueStore::GetRaw(std::string_view key) const {
    return Lookup(key, "reading a value failed");
}

StoreRead SqliteKeyValueStore::Read(std::string_view key) const {
    StoreRead read;
    read.value = Lookup(key, "reading a value failed", &read.error);
    return read;
}

std::optional<RawValue> SqliteKeyValueStore::Lookup(std::string_view key, std::string_view failure,
                                                    std::string* error) const {
    sqlite3_stmt* statement = connection->getValue.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        if (error) *error = ErrorLine(failure);
        LogError(failure);
        return std::nullopt;
    }
    switch (sqlite3_column_type(statement, 0)) {
    case SQLITE_INTEGER:
        return RawValue(std::int64_t{sqlite3_column_int64(statement, 0)});
    case SQLITE_FLOAT:
        return RawValue(sqlite3_column_double(statement, 0));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        return RawValue(StoredBytes{std::string(data != nullptr ? data : "", size)});
    }
    case SQLITE_TEXT:
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        return RawValue(std::string(text != nullptr ? text : "", size));
    }
    }
}

// Each write is one statement in autocommit mode: SQLite wraps it in its own transaction and
// commits (syncing the log) before sqlite3_step returns SQLITE_DONE.

bool SqliteKeyValueStore::SetText(std::string_view key, std::string_view value) {
    sqlite3_stmt* statement = connection->setValue.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    sqlite3_bind_text64(statement, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError("writing text failed");
    return false;
}

bool SqliteKeyValueStore::SetInteger(std::string_view key, std::int32_t value) {
    sqlite3_stmt* statement = connection->setValue.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    sqlite3_bind_int64(statement, 2, value);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError("writing an integer failed");
    return false;
}

bool SqliteKeyValueStore::SetRaw(std::string_view key, const RawValue& value) {
    sqlite3_stmt* statement = connection->setValue.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(statement, 2, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement, 2, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text64(statement, 2, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else {
        const std::string& bytes = std::get<StoredBytes>(value).bytes;
        sqlite3_bind_blob64(statement, 2, bytes.data(), bytes.size(), SQLITE_STATIC);
    }
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError("writing a value failed");
    return false;
}

bool SqliteKeyValueStore::DeleteKey(std::string_view key) {
    sqlite3_stmt* statement = connection->deleteKey.get();
    const StatementUse use(statement);
    BindKey(statement, key);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError("deleting a key failed");
    return false;
}

bool SqliteKeyValueStore::DeleteAll() {
    sqlite3_stmt* statement = connection->deleteAll.get();
    const StatementUse use(statement);
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogError("deleting every key failed");
    return false;
}

} // namespace engine
