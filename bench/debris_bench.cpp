// Voxel debris: the same bursts of cubes through our debris solver and through Bullet.
//
// Workload: bursts of 200 cubes of 0.12 units placed as a 1.92-unit figure and pushed away from
// a point at a third of its height (the explosion push: 5 units/s per unit of distance, turned
// by up to 27 degrees about each axis, scaled by 0.85-1.15), one burst per second at 25 places
// on a 0.5-thick floor, for 10 and for 25 bursts, then 5 s of settling. Each 60 Hz step is
// timed on its own (thread CPU time, one core); spawning is not timed. The last line gives
// Bullet's mean step over ours for the 2,000-cube run.

#include "engine/entities/physics/debris_world.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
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

class DebrisEngine {
public:
    DebrisEngine() {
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
    BulletEngine()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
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
        world.addRigidBody(bodies.back().get());
    }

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

// CPU time of this thread: one core's work per step, unaffected by other processes taking
// the core away mid-step on a shared machine.
double ThreadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

struct Figures {
    double meanMs = 0;
    double worstMs = 0;
    std::uint32_t awakeAtEnd = 0;
    double asleepAfterLastBurst = -1; // s from the last burst until nothing was awake
};

template <typename Engine> Figures RunBursts(int bursts) {
    Engine engine;
    std::uint32_t random = 0x2545F491u;
    Figures figures;
    double totalMs = 0;
    const int steps = bursts * StepsPerBurst + SettleSteps;
    for (int step = 0; step < steps; ++step) {
        if (step % StepsPerBurst == 0 && step / StepsPerBurst < bursts) {
            engine.Add(MakeBurst(step / StepsPerBurst, random));
        }
        const double start = ThreadMilliseconds();
        engine.Step();
        const double ms = ThreadMilliseconds() - start;
        totalMs += ms;
        figures.worstMs = std::max(figures.worstMs, ms);
        const int lastBurstStep = (bursts - 1) * StepsPerBurst;
        if (step >= lastBurstStep && figures.asleepAfterLastBurst < 0 && engine.Awake() == 0) {
            figures.asleepAfterLastBurst = (step + 1 - lastBurstStep) * StepSeconds;
        }
    }
    figures.meanMs = totalMs / steps;
    figures.awakeAtEnd = engine.Awake();
    return figures;
}

std::map<std::string, Figures>& Results() {
    static std::map<std::string, Figures> results;
    return results;
}

template <typename Engine> void BM_Bursts(benchmark::State& state, const char* name) {
    const int bursts = static_cast<int>(state.range(0));
    Figures figures;
    for (auto _ : state) {
        figures = RunBursts<Engine>(bursts);
        state.SetIterationTime(figures.meanMs * 1e-3 * (bursts * StepsPerBurst + SettleSteps));
    }
    state.counters["mean_ms"] = figures.meanMs;
    state.counters["worst_ms"] = figures.worstMs;
    state.counters["awake_end"] = figures.awakeAtEnd;
    state.counters["cubes"] = bursts * 200;
    Results()[std::string(name) + "/" + std::to_string(bursts)] = figures;
}

void BM_Debris(benchmark::State& state) {
    BM_Bursts<DebrisEngine>(state, "debris");
}
void BM_Bullet(benchmark::State& state) {
    BM_Bursts<BulletEngine>(state, "bullet");
}

BENCHMARK(BM_Debris)->Arg(10)->Arg(25)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Bullet)->Arg(10)->Arg(25)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\n%-8s %6s | %12s %12s %6s %10s | %12s %12s %6s %10s | %6s\n", "bursts", "cubes",
                "debris mean", "debris worst", "awake", "asleep at", "bullet mean", "bullet worst",
                "awake", "asleep at", "ratio");
    for (const int bursts : {10, 25}) {
        const auto ours = Results().find("debris/" + std::to_string(bursts));
        const auto theirs = Results().find("bullet/" + std::to_string(bursts));
        if (ours == Results().end() || theirs == Results().end()) continue;
        const auto asleep = [](double s) {
            return s < 0 ? std::string("never") : std::to_string(s).substr(0, 4) + " s";
        };
        std::printf("%-8d %6d | %9.3f ms %9.3f ms %6u %10s | %9.3f ms %9.3f ms %6u %10s | %6.2f\n",
                    bursts, bursts * 200, ours->second.meanMs, ours->second.worstMs,
                    ours->second.awakeAtEnd, asleep(ours->second.asleepAfterLastBurst).c_str(),
                    theirs->second.meanMs, theirs->second.worstMs, theirs->second.awakeAtEnd,
                    asleep(theirs->second.asleepAfterLastBurst).c_str(),
                    theirs->second.meanMs / ours->second.meanMs);
    }
    std::printf("(\"asleep at\": seconds from the last burst until no body was awake)\n");
    const auto ours = Results().find("debris/10");
    const auto theirs = Results().find("bullet/10");
    if (ours != Results().end() && theirs != Results().end()) {
        std::printf("debris-vs-bullet mean-step ratio (2000 cubes): %.2f\n",
                    theirs->second.meanMs / ours->second.meanMs);
    } else {
        std::printf("debris-vs-bullet mean-step ratio (2000 cubes): n/a\n");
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
