// The app's shipped files, found the same way in the build tree and in an installed copy.
#include "app/app_paths.h"

#include <cstdlib>
#include <system_error>

#ifndef TAPSTRIKE_CONTENT_DIR
#error "TAPSTRIKE_CONTENT_DIR must name the source tree's content folder"
#endif
#ifndef TAPSTRIKE_AD_SETTINGS_FILE
#error "TAPSTRIKE_AD_SETTINGS_FILE must name the source tree's advert settings file"
#endif

namespace app {

namespace {

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// file, so callers move on to their next candidate.
bool IsFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

std::filesystem::path ContentFolder(const std::optional<std::string>& given,
                                    const std::filesystem::path& executable) {
    // An explicit or environment folder is returned unchecked, so a wrong one surfaces when
    // content is read instead of falling through to the next choice.
    if (given && !given->empty()) return *given;
    if (const char* env = std::getenv("TAPSTRIKE_CONTENT_DIR"); env && *env) return env;
    std::error_code ec;
    // Resolving symlinks first makes a linked executable look beside its real location.
    const std::filesystem::path exe = std::filesystem::weakly_canonical(executable, ec);
    if (!ec && IsFile(exe.parent_path() / "content" / "build.json"))
        return exe.parent_path() / "content";
    return TAPSTRIKE_CONTENT_DIR;
}

std::filesystem::path AdSettingsFile(const std::optional<std::string>& given,
                                     const std::filesystem::path& contentFolder) {
    if (given && !given->empty()) return *given;
    std::filesystem::path folder = contentFolder.lexically_normal();
    // A trailing slash leaves an empty filename, and parent_path() would then only strip the
    // slash: "/opt/app/content/" becomes "/opt/app/content", whose parent "/opt/app" holds sdk/.
    if (!folder.has_filename()) folder = folder.parent_path(); // "content/"
    const std::filesystem::path beside =
        folder.parent_path() / "sdk" / "ads" / "default_ad_settings.json";
    if (IsFile(beside)) return beside;
    return TAPSTRIKE_AD_SETTINGS_FILE;
}

bool DisplayPresent() {
#if defined(__EMSCRIPTEN__)
    return true; // the page's canvas
#else
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable set to an empty string counts as unset; no connection is tried.
    return (x && *x) || (wayland && *wayland);
#endif
}

} // namespace app
