// The view as the game sets it up.
#include "app/game_view.h"

#include "app/voxel_cube_view.h"
#include "engine/core/engine.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "game/level/gameplay_camera.h"

namespace app {

// Packs the content folder, advert, head start and two callbacks into a definition, then adds a
// view module built from it to the engine.
render::View& AddGameView(engine::Engine& engine, render::Window& window,
                          const std::filesystem::path& contentFolder,
                          render::WindowAdPresenter* advert, render::ViewHeadStart headStart) {
    render::ViewDef def;
    def.contentFolder = contentFolder;
    def.advert = advert;
    def.headStart = std::move(headStart);
    // Looked up at each call, so no camera from set-up time is kept.
    def.camera = [] { return game::GameplayCamera::main(); };
    // Holds the engine by reference, so the engine must outlive this callback; without an entity
    // world module `out` stays untouched.
    def.cubes = [&engine](std::vector<render::CubeInstance>& out) {
        if (auto* entities = engine.FindModule<engine::EntityWorldModule>())
            GatherVoxelCubes(entities->GetWorld(), out);
    };
    return engine.AddModule<render::View>(window, std::move(def));
}

} // namespace app
