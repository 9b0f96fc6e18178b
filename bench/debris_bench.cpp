// Voxel debris: the same bursts of cubes through our debris solver and through Bullet.
//
// Workload: bursts of 200 cubes of 0.12 units placed as a 1.92-unit figure and pushed away from
// a point at a third of its height (the explosion push: 5 units/s per unit of distance, turned
// by up to 27 degrees about each axis, scaled by 0.85-1.15), one burst per second at 25 places
// on a 0.5-thick floor. Each 60 Hz step is timed on its own (thread CPU time, one core);
// spawning is not timed.
//
// Three scenarios, each run once:
// - burst phase: 10 bursts (2,000 cubes) with sleeping disabled in both engines, timed only
//   while bursts keep coming, so both simulate every cube on every step; the figure compared is
//   step time per awake cube (the last-but-one line: Bullet's over ours);
// - whole run: 10 and 25 bursts then 5 s of settling, sleeping on, as a game runs it;
// - loaded frame: 15 bursts (3,000 cubes) with sleeping disabled, then 5 s more; the 99th
//   percentile of our steps from the last burst on, all 3,000 cubes awake, on one thread and
//   with a step's work spread over 4 threads (the last two lines). The threaded steps are timed in
//   wall time (thread CPU time would leave out the workers); run it pinned to 4 cores.

#include "bench/bench_timing.h"
#include "engine/entities/physics/debris_world.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float CubeSize = 0.12f;
constexpr float StepSeconds = 1.0f / 60.0f;
constexpr int StepsPerBurst = 60;
constexpr int SettleSteps = 300;
constexpr float FloorHalfWidth = 20.0f;
constexpr float FloorHalfThickness = 0.25f;

struct Cube {
    glm::vec3 position;
    glm::vec3 velocity;
};

// Legs, torso, head and arms as boxes of cubes on a 0.12 grid, trimmed to 200.
std::vector<glm::vec3> FigureCentres() {
    std::vector<glm::vec3> centres;
    const auto box = [&](int x0, int x1, int y0, int y1, int z0, int z1) {
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x)
                    centres.emplace_back(x * CubeSize, (y + 0.5f) * CubeSize, z * CubeSize);
    };
    box(-2, -1, 0, 6, -1, 0);
    box(1, 2, 0, 6, -1, 0);
    box(-2, 2, 7, 12, -1, 1);
    box(-1, 1, 13, 15, -1, 1);
    box(-3, -3, 6, 12, -1, 0);
    box(3, 3, 6, 12, -1, 0);
    centres.resize(200);
    return centres;
}

float NextUniform(std::uint32_t& state) {
    const std::uint32_t x = state;
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return std::bit_cast<float>(0x3F800000u | (x >> 9)) - 1.0f;
}

std::vector<Cube> MakeBurst(int index, std::uint32_t& random) {
    const glm::vec3 feet(-6.0f + 3.0f * static_cast<float>(index % 5), 0.0f,
                         -6.0f + 3.0f * static_cast<float>(index / 5 % 5));
    std::vector<Cube> cubes;
    for (const glm::vec3& c : FigureCentres()) {
        const glm::vec3 d(c.x, (c.y - 0.64f) * 0.65f, c.z);
        const float maxAngle = 27.000002f;
        const float ax = glm::radians(-maxAngle + NextUniform(random) * 2 * maxAngle);
        const float ay = glm::radians(-maxAngle + NextUniform(random) * 2 * maxAngle);
        const float az = glm::radians(-maxAngle + NextUniform(random) * 2 * maxAngle);
        const float m = 0.85f + NextUniform(random) * 0.3f;
        const glm::quat turn = glm::angleAxis(ay, glm::vec3(0, 1, 0)) *
                               glm::angleAxis(ax, glm::vec3(1, 0, 0)) *
                               glm::angleAxis(az, glm::vec3(0, 0, 1));
        cubes.push_back({feet + c, turn * d * (m * 5.0f)});
    }
    return cubes;
}

// ---------------------------------------------------------------------------------------------
// the two engines behind one small interface

engine::DebrisWorldDef DebrisSettings(bool sleeping, int threads) {
    engine::DebrisWorldDef def;
    if (!sleeping) def.timeToSleep = std::numeric_limits<float>::infinity();
    def.threads = threads;
    return def;
}

constexpr int LoadedThreads = 4;

class DebrisEngine {
public:
    explicit DebrisEngine(bool sleeping, int threads = 1)
        : world(DebrisSettings(sleeping, threads)) {
        (void)world.AddStaticBox({glm::vec3(0, -FloorHalfThickness, 0), glm::quat(1, 0, 0, 0),
                                  glm::vec3(FloorHalfWidth, FloorHalfThickness, FloorHalfWidth)});
    }
    void Add(const std::vector<Cube>& cubes) {
        for (const Cube& c : cubes) {
            engine::DebrisBodyDef def;
            def.position = c.position;
            def.halfExtents = glm::vec3(0.5f * CubeSize);
            def.linearVelocity = c.velocity;
            (void)world.AddBody(def);
        }
    }
    void Step() { world.Step(StepSeconds); }
    [[nodiscard]] std::uint32_t Awake() const { return world.AwakeBodyCount(); }

private:
    engine::DebrisWorld world;
};

class BulletEngine {
public:
    explicit BulletEngine(bool sleeping, int /*threads: Bullet's world steps on one*/ = 1)
        : sleeping(sleeping), dispatcher(&configuration),
          world(&dispatcher, &broadphase, &solver, &configuration),
          floorShape(btVector3(FloorHalfWidth, FloorHalfThickness, FloorHalfWidth)),
          cubeShape(btVector3(0.5f * CubeSize, 0.5f * CubeSize, 0.5f * CubeSize)) {
        world.setGravity(btVector3(0, -9.81f, 0));
        btTransform floorPlace;
        floorPlace.setIdentity();
        floorPlace.setOrigin(btVector3(0, -FloorHalfThickness, 0));
        AddBody(0.0f, &floorShape, floorPlace, btVector3(0, 0, 0));
        cubeShape.calculateLocalInertia(1.0f, cubeInertia);
    }
    ~BulletEngine() {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }
    BulletEngine(const BulletEngine&) = delete; // the world keeps pointers to the members
    BulletEngine& operator=(const BulletEngine&) = delete;

    void Add(const std::vector<Cube>& cubes) {
        for (const Cube& c : cubes) {
            btTransform place;
            place.setIdentity();
            place.setOrigin(btVector3(c.position.x, c.position.y, c.position.z));
            AddBody(1.0f, &cubeShape, place, btVector3(c.velocity.x, c.velocity.y, c.velocity.z));
        }
    }
    void Step() { world.stepSimulation(StepSeconds, 1, StepSeconds); }
    [[nodiscard]] std::uint32_t Awake() const {
        std::uint32_t awake = 0;
        for (const auto& body : bodies) {
            if (!body->isStaticObject() && body->isActive()) ++awake;
        }
        return awake;
    }

private:
    void AddBody(float mass, btCollisionShape* shape, const btTransform& place,
                 const btVector3& velocity) {
        motionStates.push_back(std::make_unique<btDefaultMotionState>(place));
        btRigidBody::btRigidBodyConstructionInfo info(mass, motionStates.back().get(), shape,
                                                      mass > 0 ? cubeInertia : btVector3(0, 0, 0));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setLinearVelocity(velocity);
        if (!sleeping) bodies.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(bodies.back().get());
    }

    bool sleeping;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape floorShape;
    btBoxShape cubeShape;
    btVector3 cubeInertia{0, 0, 0};
    std::vector<std::unique_ptr<btDefaultMotionState>> motionStates;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// ---------------------------------------------------------------------------------------------
// the scenario

using bench::ThreadMilliseconds;
using bench::WallMilliseconds;

struct Figures {
    double meanMs = 0;
    double worstMs = 0;
    double meanMicrosPerAwake = 0;  // total step time over the sum of awake cubes per step
    double worstMicrosPerAwake = 0; // the worst step's time per awake cube
    double p99Ms = 0;               // of the timed steps
    std::uint32_t awakeAtEnd = 0;
    double asleepAfterLastBurst = -1; // s from the last burst until nothing was awake
};

struct Scenario {
    int bursts = 10;
    int settleSteps = SettleSteps;
    bool sleeping = true;
    bool timeFromLastBurst = false; // time only the steps from the last burst on
    int threads = 1;                // contact-search threads; above 1, steps take wall time
};

template <typename Engine> Figures RunBursts(const Scenario& scenario) {
    Engine engine(scenario.sleeping, scenario.threads);
    const auto now = scenario.threads > 1 ? &WallMilliseconds : &ThreadMilliseconds;
    std::uint32_t random = 0x2545F491u;
    Figures figures;
    double totalMs = 0;
    double awakeSteps = 0;
    std::vector<double> timed;
    const int lastBurstStep = (scenario.bursts - 1) * StepsPerBurst;
    const int steps = scenario.bursts * StepsPerBurst + scenario.settleSteps;
    for (int step = 0; step < steps; ++step) {
        if (step % StepsPerBurst == 0 && step / StepsPerBurst < scenario.bursts) {
            engine.Add(MakeBurst(step / StepsPerBurst, random));
        }
        const double start = now();
        engine.Step();
        const double ms = now() - start;
        if (step >= lastBurstStep && figures.asleepAfterLastBurst < 0 && engine.Awake() == 0) {
            figures.asleepAfterLastBurst = (step + 1 - lastBurstStep) * StepSeconds;
        }
        if (scenario.timeFromLastBurst && step < lastBurstStep) continue;
        const std::uint32_t awake = engine.Awake();
        timed.push_back(ms);
        totalMs += ms;
        awakeSteps += awake;
        figures.worstMs = std::max(figures.worstMs, ms);
        if (awake > 0) {
            figures.worstMicrosPerAwake = std::max(figures.worstMicrosPerAwake, ms * 1e3 / awake);
        }
    }
    figures.meanMs = totalMs / static_cast<double>(timed.size());
    figures.meanMicrosPerAwake = awakeSteps > 0 ? totalMs * 1e3 / awakeSteps : 0;
    std::sort(timed.begin(), timed.end());
    figures.p99Ms = bench::NearestRank(timed, 0.99);
    figures.awakeAtEnd = engine.Awake();
    return figures;
}

std::map<std::string, Figures>& Results() {
    static std::map<std::string, Figures> results;
    return results;
}

template <typename Engine>
void BM_Run(benchmark::State& state, const std::string& name, const Scenario& scenario) {
    Figures figures;
    for (auto _ : state) {
        figures = RunBursts<Engine>(scenario);
        state.SetIterationTime(figures.meanMs * 1e-3);
    }
    state.counters["mean_ms"] = figures.meanMs;
    state.counters["worst_ms"] = figures.worstMs;
    state.counters["us_per_awake"] = figures.meanMicrosPerAwake;
    state.counters["p99_ms"] = figures.p99Ms;
    state.counters["awake_end"] = figures.awakeAtEnd;
    state.counters["cubes"] = scenario.bursts * 200;
    Results()[name] = figures;
}

// The burst phase: bursts only, no settling, nothing ever sleeps.
constexpr Scenario BurstPhase{10, 0, false, false};
// The loaded frame: 3,000 cubes, all awake, timed from the last burst on.
constexpr Scenario Loaded{15, SettleSteps, false, true};
constexpr Scenario LoadedThreaded{15, SettleSteps, false, true, LoadedThreads};

void BM_DebrisBurstPhase(benchmark::State& state) {
    BM_Run<DebrisEngine>(state, "debris/burst", BurstPhase);
}
void BM_BulletBurstPhase(benchmark::State& state) {
    BM_Run<BulletEngine>(state, "bullet/burst", BurstPhase);
}
template <typename Engine> void BM_WholeRun(benchmark::State& state, const char* engineName) {
    const int bursts = static_cast<int>(state.range(0));
    BM_Run<Engine>(state, std::string(engineName) + "/" + std::to_string(bursts),
                   Scenario{bursts, SettleSteps, true, false});
}
void BM_Debris(benchmark::State& state) {
    BM_WholeRun<DebrisEngine>(state, "debris");
}
void BM_Bullet(benchmark::State& state) {
    BM_WholeRun<BulletEngine>(state, "bullet");
}
void BM_DebrisLoaded(benchmark::State& state) {
    BM_Run<DebrisEngine>(state, "debris/loaded", Loaded);
}
void BM_DebrisLoadedThreaded(benchmark::State& state) {
    BM_Run<DebrisEngine>(state, "debris/loaded-threaded", LoadedThreaded);
}

BENCHMARK(BM_DebrisBurstPhase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletBurstPhase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Debris)->Arg(10)->Arg(25)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Bullet)->Arg(10)->Arg(25)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_DebrisLoaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebrisLoadedThreaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const Figures* Find(const std::string& name) {
    const auto found = Results().find(name);
    return found == Results().end() ? nullptr : &found->second;
}

void PrintSummary() {
    std::printf("\nburst phase, 2000 cubes, sleeping off in both, 600 steps:\n");
    std::printf("%-8s | %10s %10s | %16s %16s\n", "engine", "mean", "worst", "mean/awake cube",
                "worst/awake cube");
    const Figures* oursBurst = Find("debris/burst");
    const Figures* theirsBurst = Find("bullet/burst");
    for (const auto& [label, f] :
         {std::pair{"debris", oursBurst}, std::pair{"bullet", theirsBurst}}) {
        if (f == nullptr) continue;
        std::printf("%-8s | %7.3f ms %7.3f ms | %13.3f us %13.3f us\n", label, f->meanMs,
                    f->worstMs, f->meanMicrosPerAwake, f->worstMicrosPerAwake);
    }

    std::printf("\nwhole run, sleeping on, bursts then 5 s of settling:\n");
    std::printf("%-8s %6s | %12s %12s %6s %10s | %12s %12s %6s %10s | %6s\n", "bursts", "cubes",
                "debris mean", "debris worst", "awake", "asleep at", "bullet mean", "bullet worst",
                "awake", "asleep at", "ratio");
    for (const int bursts : {10, 25}) {
        const Figures* ours = Find("debris/" + std::to_string(bursts));
        const Figures* theirs = Find("bullet/" + std::to_string(bursts));
        if (ours == nullptr || theirs == nullptr) continue;
        const auto asleep = [](double s) {
            return s < 0 ? std::string("never") : std::to_string(s).substr(0, 4) + " s";
        };
        std::printf("%-8d %6d | %9.3f ms %9.3f ms %6u %10s | %9.3f ms %9.3f ms %6u %10s | %6.2f\n",
                    bursts, bursts * 200, ours->meanMs, ours->worstMs, ours->awakeAtEnd,
                    asleep(ours->asleepAfterLastBurst).c_str(), theirs->meanMs, theirs->worstMs,
                    theirs->awakeAtEnd, asleep(theirs->asleepAfterLastBurst).c_str(),
                    theirs->meanMs / ours->meanMs);
    }
    std::printf("(\"asleep at\": seconds from the last burst until no body was awake)\n");

    const Figures* loaded = Find("debris/loaded");
    const Figures* threaded = Find("debris/loaded-threaded");
    for (const auto& [threads, f] : {std::pair{1, loaded}, std::pair{LoadedThreads, threaded}}) {
        if (f == nullptr) continue;
        std::printf("\nloaded, 3000 cubes awake, %d steps from the last burst, %d thread%s: mean "
                    "%.3f ms, worst %.3f ms, p99 %.3f ms",
                    StepsPerBurst + SettleSteps, threads, threads > 1 ? "s (wall time)" : "",
                    f->meanMs, f->worstMs, f->p99Ms);
    }
    std::printf("\n");
    if (oursBurst != nullptr && theirsBurst != nullptr) {
        std::printf("debris-vs-bullet awake-step ratio (2000 cubes): %.2f\n",
                    theirsBurst->meanMicrosPerAwake / oursBurst->meanMicrosPerAwake);
    } else {
        std::printf("debris-vs-bullet awake-step ratio (2000 cubes): n/a\n");
    }
    for (const auto& [threads, f] : {std::pair{1, loaded}, std::pair{LoadedThreads, threaded}}) {
        if (f != nullptr) {
            std::printf("debris loaded frame p99 (3000 awake cubes, %d threads): %.3f ms\n",
                        threads, f->p99Ms);
        } else {
            std::printf("debris loaded frame p99 (3000 awake cubes, %d threads): n/a\n", threads);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
