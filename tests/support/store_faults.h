// Ways a real store file stops taking writes, for the tests of what the game does then: a second
// connection holding the write lock, a trigger that refuses every write, and a small disk that
// fills up (a tmpfs, where the test may mount one).
#pragma once

#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tapstrike::testing_support {

/// A second connection on a store file, as another process would hold it.
class SecondConnection {
public:
    explicit SecondConnection(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errmsg(db);
    }
    ~SecondConnection() { sqlite3_close_v2(db); }
    SecondConnection(const SecondConnection&) = delete;
    SecondConnection& operator=(const SecondConnection&) = delete;

    void Run(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        sqlite3_free(message);
    }
    /// Takes the write lock and keeps it until Release: every other writer gets "busy".
    void HoldExclusiveLock() { Run("BEGIN EXCLUSIVE"); }
    void Release() { Run("ROLLBACK"); }
    /// A schema that refuses every write of a value.
    void RefuseWrites() {
        Run("CREATE TRIGGER refuse_insert BEFORE INSERT ON entries BEGIN "
            "SELECT RAISE(ABORT, 'writes are refused'); END;"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON entries BEGIN "
            "SELECT RAISE(ABORT, 'writes are refused'); END;");
    }
    void AcceptWrites() { Run("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;"); }
    /// Moves the values' table out of the way: every read and write of the store fails.
    void HideValues() { Run("ALTER TABLE entries RENAME TO entries_aside"); }
    void ShowValues() { Run("ALTER TABLE entries_aside RENAME TO entries"); }

private:
    sqlite3* db = nullptr;
};

/// A tmpfs of `kilobytes` mounted on a fresh directory (needs the right to mount: root in the
/// test container); Mounted() is false where it cannot be had.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted = mount("tmpfs", directory.path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) umount2(directory.path.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool Mounted() const noexcept { return mounted; }
    [[nodiscard]] const std::filesystem::path& Path() const noexcept { return directory.path; }

    /// Writes a filler file until the disk has no byte left.
    void Fill() {
        std::FILE* filler = std::fopen((directory.path / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::vector<char> block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        // The last partial block: byte by byte, until not one more fits.
        while (std::fputc('x', filler) != EOF && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    /// Frees the disk again.
    void Empty() { std::filesystem::remove(directory.path / "filler"); }

private:
    TemporaryDirectory directory;
    bool mounted = false;
};

} // namespace tapstrike::testing_support
