// Peak memory of the game holding many voxel cubes, as a whole process: the shipped game,
// headless on the fixed clock, is brought to its main menu (the first level loaded behind it),
// then bursts of the enemy cube model are asked for until the world holds the cubes asked for,
// and 10 s of game time pass. Prints the cubes, how many are still awake, and the process's
// peak resident size (getrusage; /usr/bin/time -v says the same).
//
//   build/release/bench/cubes_memory [CUBES]     (default 10000)
#include "app/app_paths.h"
#include "app/game_session.h"
#include "app/start_up_watch.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "game/voxel/explosion_components.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const std::size_t wanted = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    app::SessionSettings settings;
    settings.contentFolder = TAPSTRIKE_CONTENT_DIR;
    settings.adSettingsFile = app::AdSettingsFile(std::nullopt, TAPSTRIKE_CONTENT_DIR);
    app::GameSession::OpenResult opened = app::GameSession::Open(settings);
    if (!opened.session) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 2;
    }
    engine::Engine& engine = opened.session->GetEngine();
    constexpr float FrameSeconds = 1.0f / 60.0f;
    for (int frame = 0; frame < 600 && !app::MainMenuTakesTaps(engine); ++frame)
        engine.Frame(FrameSeconds);
    if (!app::MainMenuTakesTaps(engine)) {
        std::fprintf(stderr, "cubes_memory: the main menu never came\n");
        return 1;
    }

    engine::World& world = engine.Module<engine::EntityWorldModule>().GetWorld();
    // One burst a frame, on a grid of spots in front of the player, until the cubes are there.
    int bursts = 0;
    for (int frame = 0; world.Count<game::VoxelComponent>() < wanted && frame < 10000; ++frame) {
        const float x = static_cast<float>(bursts % 8) * 2.5f - 8.75f;
        const float z = 6.0f + static_cast<float>((bursts / 8) % 8) * 2.5f;
        game::RequestExplosion(world, {false, {x, 0.0f, z}, 0.0f, 1.0f});
        ++bursts;
        engine.Frame(FrameSeconds);
    }
    const std::size_t cubes = world.Count<game::VoxelComponent>();
    for (int frame = 0; frame < 600; ++frame)
        engine.Frame(FrameSeconds);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("cubes: %zu from %d bursts\n", cubes, bursts);
    std::printf("peak resident size with %zu cubes: %.1f MB\n", cubes,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return cubes >= wanted ? 0 : 1;
}
