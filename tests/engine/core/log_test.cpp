// The engine log and the error log: each line in its own file, and on the console the lines the
// options ask for.
#include "engine/core/log.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Log, EachLogHasItsFileAndTheConsoleShowsWhatIsAskedFor) {
    struct Case {
        const char* name;
        bool consoleEngineLog;
        bool engineLineOnConsole;
    };
    for (const Case& c : {Case{"everything", true, true}, Case{"errors only", false, false}}) {
        SCOPED_TRACE(c.name);
        tapstrike::testing_support::TemporaryDirectory dir;
        ::testing::internal::CaptureStderr();
        {
            engine::Log log(
                {.console = true, .consoleEngineLog = c.consoleEngineLog, .directory = dir.path});
            log.Info("thrown: {}", true);
            log.Error("ads: no fill");
        }
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(console.find("thrown: true") != std::string::npos, c.engineLineOnConsole)
            << console;
        EXPECT_NE(console.find("[error] ads: no fill"), std::string::npos) << console;

        const std::string engineFile = ReadFile(dir.path / "engine.log");
        const std::string errorFile = ReadFile(dir.path / "errors.log");
        EXPECT_NE(engineFile.find("] thrown: true\n"), std::string::npos) << engineFile;
        EXPECT_EQ(engineFile.find("no fill"), std::string::npos) << engineFile;
        EXPECT_NE(errorFile.find("] ads: no fill\n"), std::string::npos) << errorFile;
    }
}

// A full disk under errors.log (here /dev/full, which takes nothing) must not swallow an error:
// with the console otherwise left to the files, the line goes there instead.
TEST(Log, AnErrorLineTheFileCannotTakeGoesToTheConsole) {
    tapstrike::testing_support::TemporaryDirectory dir;
    std::filesystem::create_symlink("/dev/full", dir.path / "errors.log");
    ::testing::internal::CaptureStderr();
    {
        engine::Log log({.console = false, .directory = dir.path});
        log.Info("height");
        log.Error("storage: writing text failed");
    }
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("[error] storage: writing text failed\n"), std::string::npos) << console;
    EXPECT_EQ(console.find("height"), std::string::npos) << "the engine log's file is fine";
}

} // namespace
