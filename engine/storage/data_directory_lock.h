// One running game per data directory: an advisory lock on a file in it, held while the game runs,
// so that a second instance refuses to start instead of overwriting the first one's progress.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class DataDirectoryLock;

/// What DataDirectoryLock::Acquire gives back: the held lock, or a message saying why not.
struct DataDirectoryLockResult {
    std::unique_ptr<DataDirectoryLock> lock; ///< null when `error` is set
    std::string error;                       ///< empty on success
    bool heldElsewhere = false;              ///< the refusal is another process holding it
};

/// An exclusive flock on "<data directory>/instance.lock", released when the object goes (or the
/// process ends, however it ends: the kernel drops the lock with the descriptor).
class DataDirectoryLock {
public:
    /// The lock file's name inside the data directory.
    static constexpr const char* FileName = "instance.lock";

    /// Takes the lock of the existing directory `dataDirectory` without waiting.
    [[nodiscard]] static DataDirectoryLockResult
    Acquire(const std::filesystem::path& dataDirectory);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete; // owns the descriptor
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    explicit DataDirectoryLock(int descriptor) noexcept : descriptor(descriptor) {}
    int descriptor;
};

} // namespace engine
