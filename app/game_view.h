#pragma once
// The game's view in a window: the scenes through the gameplay camera, the voxel cubes of the
// entity world and the content folder's pictures. The windowed run and the picture test share it.

#include "render/view.h"

#include <filesystem>

namespace engine {
class Engine;
}

namespace app {

/// Adds the game's view to `engine`, drawing into `window`; the caller still calls Initialise.
/// `advert`: the session's advert stand-in (SessionSettings::makePresenter made it), drawn over
/// the game while it plays; null when the session shows its adverts elsewhere. `headStart`: the
/// view's work begun earlier (render::ViewHeadStart::Begin); empty: it all begins now.
render::View& AddGameView(engine::Engine& engine, render::Window& window,
                          const std::filesystem::path& contentFolder,
                          render::WindowAdPresenter* advert = nullptr,
                          render::ViewHeadStart headStart = {});

} // namespace app
