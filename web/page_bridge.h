#pragma once
// The browser page's side of the game (web build only): the windowed run's frames on the
// browser's animation frames, and what the page may read of the game through
// `tapstrike_page_state()` (for the page's test and tools; the page wraps it as tapstrike.state()).

#include <functional>
#include <optional>

namespace app {
class GameSession;
}

namespace web {

/// Calls `frame` on every animation frame of the page until it returns an exit status, then
/// `end` (which may destroy the session). Returns at once: the browser drives the frames.
void RunFrames(app::GameSession& session, std::function<std::optional<int>()> frame,
               std::function<void()> end);

} // namespace web
