// tapstrike: runs the game, and `tapstrike check-content [DIR]` checks a content folder.
// Exit status: 0 when all is well, 2 for bad content or bad options.
#include "engine/assets/content.h"
#include "game/content_types.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

namespace {

constexpr int BadInput = 2;

/// The types content may name: the engine's and the game's.
engine::ContentTypes AppContentTypes() { return game::AllContentTypes(); }

/// The content folder: the option, else $TAPSTRIKE_CONTENT_DIR, else content/ next to the
/// executable, else the source tree's content/ it was built from.
std::filesystem::path ContentFolder(const std::optional<std::string>& given, const char* argv0) {
    if (given && !given->empty()) return *given;
    if (const char* env = std::getenv("TAPSTRIKE_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::weakly_canonical(std::filesystem::path(argv0), ec);
    if (!ec && std::filesystem::is_regular_file(exe.parent_path() / "content" / "build.json", ec)) {
        return exe.parent_path() / "content";
    }
    return TAPSTRIKE_CONTENT_DIR;
}

int CheckContent(const std::filesystem::path& folder) {
    const engine::ContentErrors errors = engine::CheckContent(folder, AppContentTypes());
    if (errors.empty()) {
        std::cout << "content OK: " << folder.string() << "\n";
        return EXIT_SUCCESS;
    }
    std::cerr << engine::FormatErrors(errors);
    std::cerr << errors.size() << (errors.size() == 1 ? " content error" : " content errors") << " in "
              << folder.string() << "\n";
    return BadInput;
}

/// Until the game arrives: open the content, load the base scene and run a short headless loop.
int RunHeadless(const std::filesystem::path& folder, int frames) {
    std::cout << "Tapstrike " TAPSTRIKE_VERSION ": the game is not built yet; running the engine headless for "
              << frames << " frames.\n";
    engine::EngineConfig config;
    engine::Engine engine(config);
    auto& content = engine.Module<engine::Content>();
    content.Types() = AppContentTypes();
    if (!content.Open(folder).empty()) return BadInput;  // the error log has printed each error
    const auto base = content.LoadSceneAsync(0);
    for (int i = 0; i < frames; ++i) engine.Frame(1.0f / 60.0f);
    return base->IsDone() && !base->Failed() ? EXIT_SUCCESS : BadInput;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tapstrike: tap to throw, spare the hostages.", "tapstrike"};
    app.set_version_flag("--version", "Tapstrike " TAPSTRIKE_VERSION);
    std::optional<std::string> contentDir;
    app.add_option("--content-dir", contentDir, "content folder (default: $TAPSTRIKE_CONTENT_DIR or the shipped one)");
    int frames = 300;
    app.add_option("--frames", frames, "frames of the headless run")->check(CLI::Range(1, 1000000));

    CLI::App* check = app.add_subcommand("check-content", "check every file of a content folder; exit 2 listing every error");
    std::optional<std::string> checkDir;
    check->add_option("DIR", checkDir, "content folder (default: the shipped one)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);  // prints help, the version, or what was wrong
        return status == 0 ? EXIT_SUCCESS : BadInput;
    }
    if (check->parsed()) return CheckContent(ContentFolder(checkDir ? checkDir : contentDir, argv[0]));
    return RunHeadless(ContentFolder(contentDir, argv[0]), frames);
}
