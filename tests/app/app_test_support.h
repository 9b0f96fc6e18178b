#pragma once
// Shared pieces of the app's tests: a temporary directory, running the built tapstrike binary,
// and whether the shipped content has a level to play yet.

#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "game/content_types.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace app::testing {

using tapstrike::testing_support::TemporaryDirectory;

struct ProcessResult {
    int status = -1;    ///< exit status
    std::string output; ///< stdout
    std::string errors; ///< stderr
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Runs the built tapstrike with `arguments` (already quoted for the shell), by default without
/// a display; `environment` is what env(1) is given before the program (settings and -u NAME).
inline ProcessResult
RunTapstrike(const std::string& arguments, const std::filesystem::path& scratch,
             const std::string& environment = "-u DISPLAY -u WAYLAND_DISPLAY") {
    const std::filesystem::path out = scratch / "stdout.txt";
    const std::filesystem::path err = scratch / "stderr.txt";
    const std::string command = "env " + environment + " '" + std::string(TAPSTRIKE_APP_BINARY) +
                                "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() +
                                "'";
    const int raw = std::system(command.c_str());
    ProcessResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = ReadFile(out);
    result.errors = ReadFile(err);
    return result;
}

/// Number of scenes in the shipped content's build list (the base scene is one of them).
inline int ShippedSceneCount() {
    engine::EngineConfig config;
    config.log.console = false;
    engine::Engine engine(config);
    auto& content = engine.Module<engine::Content>();
    content.Types() = game::AllContentTypes();
    if (!content.Open(TAPSTRIKE_CONTENT_DIR).empty()) return 0;
    return content.BuildCount();
}

/// Skips the test while the shipped content has no level scene to play.
#define TAPSTRIKE_SKIP_WITHOUT_LEVELS()                                                            \
    do {                                                                                           \
        if (::app::testing::ShippedSceneCount() < 2) {                                             \
            GTEST_SKIP()                                                                           \
                << "the shipped content has no level scene yet (content/build.json lists only "    \
                   "the base scene): nothing to play";                                             \
        }                                                                                          \
    } while (false)

} // namespace app::testing
