// Frame time of the windowed view under a private Xvfb (Mesa's software rasteriser): a floor
// with 3,000 voxel cubes resting on it in piles, split into the simulation of a frame (the
// engine's frame and the debris solver) and its drawing (the 3D view and the UI, waited for
// with glFinish). Counters: draw calls per frame and cubes drawn. Skips when no display opens.
#include "engine/core/engine.h"
#include "engine/entities/physics/debris_world.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/scene_look.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_layout.h"
#include "engine/ui/text_label.h"
#include "render/view.h"
#include "render/virtual_display.h"
#include "render/window.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <glm/ext/matrix_transform.hpp>

#include <memory>

namespace {

// Builds one shared scene, then times its two halves separately. Shared constructs the fixture on
// first use, before a timed loop starts, so set-up and the settling of the cubes stay out of the
// figures. The cubes live in a debris world beside the engine, and the view reads them through a
// callback, so the simulation benchmark steps both and the rendering benchmark steps neither. A
// null view marks a failed set-up, and the benchmarks then skip with the stored error.
constexpr int CubeCount = 3000;
constexpr float FrameSeconds = 1.0f / 60.0f;

/// One window, one engine, one pile of cubes, made once for every benchmark.
struct Fixture {
    // Members are destroyed in reverse order, so the engine, which keeps the view, goes before the
    // window the view was given, and the window before its display.
    std::unique_ptr<render::VirtualDisplay> display;
    std::unique_ptr<render::Window> window;
    std::unique_ptr<engine::Engine> engine;
    engine::DebrisWorld debris;
    engine::StoredAsset<engine::Material> floorMaterial{"Floor"};
    // Not owned: it points at the module the engine keeps, and stays null unless every step of the
    // constructor succeeded.
    render::View* view = nullptr;
    std::string error;

    Fixture() {
        display = render::VirtualDisplay::Start(1080, 1920, error);
        if (!display) return;
        render::WindowDef def;
        // With vsync on, Present could wait for the display's refresh and the benchmark would
        // measure that wait.
        def.vsync = false;
        window = render::Window::Open(def, error);
        if (!window) return;
        engine = std::make_unique<engine::Engine>();
        BuildScene();
        render::ViewDef viewDef;
        // GL calls may return before the drawing is done; without finishing, the timing could
        // cover little more than queueing the commands.
        viewDef.finishEveryFrame = true;
        // The callback captures this, so the fixture must stay at one address; the static object
        // in Shared does.
        viewDef.cubes = [this](std::vector<render::CubeInstance>& out) {
            debris.ForEachBody([&out](engine::DebrisBodyId, const glm::vec3& p, const glm::quat& r,
                                      const glm::vec3& half, bool) {
                // Applied to a vertex from right to left: scale, rotate, then move. Half extents
                // of 0.1 become a scale of 0.2, the full edge length.
                const engine::Mat4 model = glm::scale(
                    glm::translate(engine::Mat4(1.0f), p) * glm::mat4_cast(r), half * 2.0f);
                out.push_back({model, engine::Colour{0.93f, 0.3f, 0.25f, 1.0f}});
            });
        };
        view = &engine->AddModule<render::View>(*window, std::move(viewDef));
        if (!view->Initialise(error)) view = nullptr;
    }

    void BuildScene() {
        engine::Engine& e = *engine;
        engine::SceneObject& world = e.CreateObjectIn(e.ActiveScene(), "World");
        world.AddBehaviour<engine::SceneLook>();
        engine::SceneObject& sun = e.CreateObject("Sun", &world);
        sun.SetEulerAngles({50.0f, 30.0f, 0.0f});
        sun.AddBehaviour<engine::DirectionalLight>();
        engine::SceneObject& eye = e.CreateObject("Camera", &world);
        eye.SetPosition({0.0f, 7.0f, -10.0f});
        eye.LookAt({0.0f, 0.0f, 1.0f});
        eye.AddBehaviour<engine::Camera>();
        // This object is only drawn. The cubes collide with the static box added to the debris
        // world below, whose top lies at -0.5 + 0.5 = 0.
        engine::SceneObject& floor = e.CreateObject("Floor", &world);
        floor.SetLocalScale(engine::Vec3(3.0f));
        floorMaterial.value.colour = engine::Colour{0.55f, 0.8f, 0.45f, 1.0f};
        auto& floorRenderer = floor.AddBehaviour<engine::MeshRenderer>();
        floorRenderer.primitive = engine::PrimitiveShape::Plane;
        floorRenderer.SetMaterials({engine::AssetRef<engine::Material>(floorMaterial)});
        engine::SceneObject& ui = e.CreateObjectIn(e.ActiveScene(), "Canvas");
        ui.AddBehaviour<engine::Canvas>();
        engine::SceneObject& label = e.CreateObject("Level", &ui);
        label.AddBehaviour<engine::RectLayout>().size = {600.0f, 120.0f};
        label.AddBehaviour<engine::TextLabel>().text = "LEVEL 3";

        // Ten piles of 300 cubes dropped from a little height, then left to come to rest.
        static_cast<void>(debris.AddStaticBox(
            {glm::vec3(0.0f, -0.5f, 0.0f), glm::quat(1, 0, 0, 0), glm::vec3(20.0f, 0.5f, 20.0f)}));
        for (int i = 0; i < CubeCount; ++i) {
            // The piles are filled in turn, 25 cubes to a layer. The last cube, i = 2999, gets
            // pile 9 and k = 299, so layer 11 and a height of 0.12 + 0.21 * 11 = 2.43.
            const int pile = i % 10, k = i / 10;
            engine::DebrisBodyDef body;
            body.halfExtents = glm::vec3(0.1f);
            body.position = {-4.5f + pile, 0.12f + 0.21f * static_cast<float>(k / 25),
                             0.21f * static_cast<float>(k % 5) +
                                 3.0f * static_cast<float>((k / 5) % 5) / 5.0f};
            body.userData = static_cast<std::uint64_t>(i);
            static_cast<void>(debris.AddBody(body));
        }
        for (int step = 0; step < 240; ++step)
            debris.StepOnce();
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_FrameSimulation(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.view) {
        state.SkipWithError(("no display: " + f.error).c_str());
        return;
    }
    // The view is an engine module and the switch outlasts this benchmark on the shared fixture,
    // so each benchmark sets it for itself.
    f.view->SetDrawing(false);
    for (auto _ : state) {
        f.window->PumpEvents();
        f.debris.Step(FrameSeconds);
        f.engine->Frame(FrameSeconds);
    }
    state.counters["cubes"] = static_cast<double>(f.debris.BodyCount());
    state.counters["awake"] = static_cast<double>(f.debris.AwakeBodyCount());
}
BENCHMARK(BM_FrameSimulation)->Unit(benchmark::kMillisecond);

void BM_FrameRendering(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.view) {
        state.SkipWithError(("no display: " + f.error).c_str());
        return;
    }
    f.view->SetDrawing(true);
    // Nothing moves in this loop: it redraws the cubes as the set-up, or an earlier simulation
    // run, left them.
    for (auto _ : state) {
        f.view->Render(); // the render phase alone, finished on the GPU
        f.window->Present();
    }
    state.counters["draw_calls"] = f.view->Figures().drawCalls;
    state.counters["cubes_drawn"] = f.view->Figures().cubes;
    state.counters["pixels"] =
        static_cast<double>(f.window->DrawableWidth()) * f.window->DrawableHeight();
}
BENCHMARK(BM_FrameRendering)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
