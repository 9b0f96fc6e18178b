#pragma once
// What the window shows when content stops the game after it has started (a level scene that
// does not load): a screen over everything else with the errors, naming file and member, in
// place of a loading screen that would never end. Built from the engine's UI widgets.

#include <string>
#include <string_view>

namespace engine {
class Engine;
class SceneObject;
} // namespace engine

namespace app {

/// Lines of at most this many characters: the message is broken at spaces (a longer word, at
/// this width) so that it fits across a portrait screen.
inline constexpr std::size_t ContentErrorLineLength = 44;

/// `errors` (FormatErrors' lines) broken into lines of ContentErrorLineLength at most.
[[nodiscard]] std::string WrapForScreen(std::string_view errors);

/// Opens the error screen in the active scene, above every other canvas and taking every tap;
/// returns its root object.
engine::SceneObject& ShowContentErrorScreen(engine::Engine& engine, std::string_view errors);

} // namespace app
