// One process per data directory: a second process is refused while the first holds the lock,
// and gets it once the first has gone, however it went.
#include "engine/storage/data_directory_lock.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace engine {
namespace {

using tapstrike::testing_support::TemporaryDirectory;

/// In a child process: 0 when it got the lock, 1 when refused because it is held, 2 otherwise.
int TryInAnotherProcess(const std::filesystem::path& directory) {
    const pid_t child = fork();
    if (child == 0) {
        const DataDirectoryLockResult result = DataDirectoryLock::Acquire(directory);
        _exit(result.lock ? 0 : (result.heldElsewhere ? 1 : 2));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataDirectoryLock, ASecondProcessIsRefusedUntilTheFirstHasGone) {
    TemporaryDirectory directory;
    {
        DataDirectoryLockResult held = DataDirectoryLock::Acquire(directory.path);
        ASSERT_TRUE(held.lock) << held.error;
        EXPECT_EQ(TryInAnotherProcess(directory.path), 1);
        // The same process opening it again is a second game too (flock is per open file).
        const DataDirectoryLockResult again = DataDirectoryLock::Acquire(directory.path);
        EXPECT_FALSE(again.lock);
        EXPECT_NE(
            again.error.find("another instance of the game is running on the data directory '" +
                             directory.path.string() + "'"),
            std::string::npos)
            << again.error;
    }
    EXPECT_EQ(TryInAnotherProcess(directory.path), 0) << "released with the object";

    // A holder killed outright leaves no stale lock: the kernel drops it with the process.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const DataDirectoryLockResult held = DataDirectoryLock::Acquire(directory.path);
        const char got = held.lock ? 'y' : 'n';
        (void)!write(ready[1], &got, 1);
        pause();
        _exit(0);
    }
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    EXPECT_EQ(got, 'y');
    EXPECT_FALSE(DataDirectoryLock::Acquire(directory.path).lock) << "held by the other process";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(DataDirectoryLock::Acquire(directory.path).lock);
    close(ready[0]);
    close(ready[1]);
}

TEST(DataDirectoryLock, ADirectoryThatCannotHoldTheFileSaysWhy) {
    const DataDirectoryLockResult result =
        DataDirectoryLock::Acquire("/nonexistent-tapstrike-directory");
    EXPECT_FALSE(result.lock);
    EXPECT_FALSE(result.heldElsewhere);
    EXPECT_NE(result.error.find("/nonexistent-tapstrike-directory/instance.lock"),
              std::string::npos)
        << result.error;
}

} // namespace
} // namespace engine
