// Ragdolls: what a wave of 15 characters (12 enemies, 3 hostages, walking on the spot, as a wave
// that has been reached) costs per frame with the shipped ragdoll templates — ten kinematic bone
// bodies each while animated — against the templates of one body per character they replaced
// (bench/data/single_body/). A frame is the whole Engine::Frame of a headless run at 60 frames a
// second: physics steps, the characters' steps, the animation. Then, for the ragdolls alone,
// all 15 fall at once: the cost while they tumble and once they sleep.
//
// Frames are timed in thread CPU time. Run: build/release/bench/ragdoll_bench
#include "bench/bench_timing.h"
#include "engine/anim/animation_controller.h"
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/characters/enemy.h"
#include "game/characters/hostage.h"
#include "game/content_types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int WarmUpFrames = 60;
constexpr int TimedFrames = 1800; // 30 s of play

struct Figures {
    double meanMs = 0.0;
    double p50Ms = 0.0;
    double p99Ms = 0.0;
    double worstMs = 0.0;
    std::size_t bodies = 0;
    std::size_t colliders = 0;
};

Figures Summarise(std::vector<double> frames, const engine::PhysicsWorld& physics) {
    Figures f;
    std::sort(frames.begin(), frames.end());
    for (const double ms : frames)
        f.meanMs += ms;
    f.meanMs /= static_cast<double>(frames.size());
    f.p50Ms = bench::NearestRank(frames, 0.5);
    f.p99Ms = bench::NearestRank(frames, 0.99);
    f.worstMs = frames.back();
    f.bodies = physics.BodyCount();
    f.colliders = physics.ColliderCount();
    return f;
}

/// The content folder with the characters of one body each put back in place of the ragdolls.
fs::path SingleBodyContent() {
    const fs::path folder = fs::temp_directory_path() / "tapstrike-ragdoll-bench-single-body";
    fs::remove_all(folder);
    fs::copy(TAPSTRIKE_CONTENT_DIR, folder, fs::copy_options::recursive);
    for (const char* name : {"Enemy", "Hostage", "Player"}) {
        const std::string file = std::string(name) + ".template.json";
        fs::copy_file(fs::path(TAPSTRIKE_BENCH_DATA_DIR) / "single_body" / file,
                      folder / "templates" / "characters" / file,
                      fs::copy_options::overwrite_existing);
    }
    return folder;
}

class Wave {
public:
    explicit Wave(const fs::path& content) : engine(Quiet()) {
        engine::Content& c = engine.Module<engine::Content>();
        game::RegisterAllContentTypes(c.Types());
        (void)c.Open(content);
        engine::SceneObject& floor = engine.CreateObject("Floor");
        floor.SetPosition({0, -0.5f, 0});
        floor.AddBehaviour<engine::BoxCollider>().size = {400, 1, 400}; // falls fly far
        for (int i = 0; i < 15; ++i) {
            const bool hostage = i % 5 == 2;
            engine::SceneObject* copy = c.CreateCopy(hostage ? "Hostage" : "Enemy");
            const float x = -6.0f + 3.0f * static_cast<float>(i % 5);
            const float z = 8.0f + 2.5f * static_cast<float>(i / 5);
            copy->SetPositionAndRotation({x, 0, z}, engine::EulerDegrees({0, 180, 0}));
            characters.push_back(copy->FindBehaviour<game::Human>());
            homes.push_back({x, 0, z});
        }
    }

    /// One frame: every character walks a small circle, as a wave comes on.
    void Frame() {
        time += FrameSeconds;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            game::Human& human = *characters[i];
            const float phase = time * 1.2f + static_cast<float>(i);
            human.Object().SetPosition(homes[i] +
                                       engine::Vec3(std::sin(phase), 0, std::cos(phase)) * 0.8f);
            human.SetAnimationSpeed(0.5f);
        }
        engine.Frame(FrameSeconds);
    }

    /// `count` frames, timed; walking or left alone (the fallen).
    std::vector<double> TimedFrames(int count, bool walking = true) {
        std::vector<double> frames;
        for (int i = 0; i < count; ++i) {
            const double start = bench::ThreadMilliseconds();
            if (walking) {
                Frame();
            } else {
                engine.Frame(FrameSeconds);
            }
            frames.push_back(bench::ThreadMilliseconds() - start);
        }
        return frames;
    }

    static engine::EngineConfig Quiet() {
        engine::EngineConfig config;
        config.log.console = false;
        return config;
    }

    engine::Engine engine;
    std::vector<game::Human*> characters;
    std::vector<engine::Vec3> homes;
    float time = 0.0f;
};

std::optional<Figures> single;
std::optional<Figures> ragdoll;
std::optional<Figures> falling;
std::optional<Figures> resting;
double asleepAfter = -1.0;

void BM_Wave(benchmark::State& state) {
    for (auto _ : state) {
        // Both waves play side by side, frame about frame, so that whatever else the machine
        // does weighs on both alike.
        Wave one(SingleBodyContent());
        Wave ragdolls{fs::path(TAPSTRIKE_CONTENT_DIR)};
        for (int i = 0; i < WarmUpFrames; ++i) {
            one.Frame();
            ragdolls.Frame();
        }
        std::vector<double> oneFrames;
        std::vector<double> ragdollFrames;
        for (int i = 0; i < TimedFrames; ++i) {
            oneFrames.push_back(one.TimedFrames(1).front());
            ragdollFrames.push_back(ragdolls.TimedFrames(1).front());
        }
        single = Summarise(oneFrames, one.engine.Module<engine::PhysicsWorld>());
        ragdoll = Summarise(ragdollFrames, ragdolls.engine.Module<engine::PhysicsWorld>());
        state.SetIterationTime(ragdoll->meanMs * 1e-3);

        // Every one falls at once, and lies until asleep. The enemies' guns go first: a dead
        // enemy lets its gun go (a gun still held would keep kicking the fallen arm).
        Wave& wave = ragdolls;
        engine::PhysicsWorld& physics = wave.engine.Module<engine::PhysicsWorld>();
        for (game::Human* human : wave.characters) {
            if (auto* enemy = dynamic_cast<game::Enemy*>(human); enemy && enemy->myGun)
                enemy->myGun->Object().Destroy();
        }
        wave.engine.Frame(FrameSeconds);
        for (game::Human* human : wave.characters)
            human->LieDown();
        std::vector<double> down;
        for (int i = 0; i < 900 && asleepAfter < 0.0; ++i) {
            down.push_back(wave.TimedFrames(1, false).front());
            bool awake = false;
            for (const game::Human* human : wave.characters) {
                for (const engine::RigidBody* body :
                     human->Object().FindBehavioursInChildren<engine::RigidBody>()) {
                    awake = awake || (body->IsSimulated() && !body->IsSleeping());
                }
            }
            if (!awake) asleepAfter = static_cast<double>(i + 1) * FrameSeconds;
        }
        falling = Summarise(down, physics);
        resting = Summarise(wave.TimedFrames(300, false), physics);
    }
}
BENCHMARK(BM_Wave)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void Print(const char* label, const Figures& f) {
    std::printf("%-28s | %8.3f ms %8.3f ms %8.3f ms %8.3f ms | %6zu %9zu\n", label, f.meanMs,
                f.p50Ms, f.p99Ms, f.worstMs, f.bodies, f.colliders);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!single || !ragdoll) return 0;
    std::printf("\na wave of 15 characters (12 enemies, 3 hostages), whole frames at 60 Hz:\n");
    std::printf("%-28s | %11s %11s %11s %11s | %6s %9s\n", "", "mean", "p50", "p99", "worst",
                "bodies", "colliders");
    Print("one body each, animated", *single);
    Print("ragdolls, animated", *ragdoll);
    if (falling) Print("ragdolls, all falling", *falling);
    if (resting) Print("ragdolls, lying asleep", *resting);
    std::printf("all 15 asleep %.2f s after they fell\n", asleepAfter);
    std::printf("ragdoll / one body, animated, mean frame: %.2f (+%.0f%%)\n",
                ragdoll->meanMs / single->meanMs, 100.0 * (ragdoll->meanMs / single->meanMs - 1.0));
    return 0;
}
