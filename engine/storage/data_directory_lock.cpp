// The data directory's instance lock on flock(2).
#include "engine/storage/data_directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

// Opens or creates the lock file, tries to lock it without blocking, and hands the open descriptor
// to an object whose destructor closes it. Each failure returns early with a message and a null
// lock.
DataDirectoryLockResult DataDirectoryLock::Acquire(const std::filesystem::path& dataDirectory) {
    DataDirectoryLockResult result;
    const std::filesystem::path file = dataDirectory / FileName;
    // O_CLOEXEC keeps a program started through exec from inheriting the descriptor and holding
    // the lock on.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        result.error =
            "storage: cannot open the lock file '" + file.string() + "': " + std::strerror(errno);
        return result;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may overwrite errno.
        const int why = errno;
        ::close(descriptor);
        result.heldElsewhere = why == EWOULDBLOCK;
        result.error = result.heldElsewhere
                           ? "another instance of the game is running on the data directory '" +
                                 dataDirectory.string() +
                                 "'; close it first, or give this one another --data-dir"
                           : "storage: cannot lock '" + file.string() + "': " + std::strerror(why);
        return result;
    }
    // The constructor is private, so std::make_unique could not call it.
    result.lock.reset(new DataDirectoryLock(descriptor));
    return result;
}

DataDirectoryLock::~DataDirectoryLock() {
    ::close(descriptor); // drops the lock
}

} // namespace engine
