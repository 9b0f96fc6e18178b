// Scene physics: one fixed step of a level-sized scene, and a burst of ray casts into it.
//
// The scene: a floor, 20 static crates and walls, 4 static triggers (kill zone, charges), five
// characters of three animated bones each (kinematic, a solid capsule and a trigger ball per
// bone), four loose simulated crates and guns, and one thrown knife crossing the level at 85
// units/s: 60 colliders, 20 bodies.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace engine;

constexpr float Step = 0.02f;

class Level {
public:
    Level() : engine(QuietConfig()), physics(engine.Module<PhysicsWorld>()) {
        SceneObject& floor = engine.CreateObject("Floor");
        floor.SetPosition({0, -0.5f, 0});
        floor.AddBehaviour<BoxCollider>().size = {60, 1, 60};
        for (int i = 0; i < 20; ++i) {
            SceneObject& crate = engine.CreateObject("Crate");
            crate.SetPosition({-18.0f + 2.0f * i, 0.5f, 12.0f + (i % 3) * 3.0f});
            crate.AddBehaviour<BoxCollider>().size = Vec3(1.0f + 0.1f * (i % 4));
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject& zone = engine.CreateObject("Zone");
            zone.SetPosition({-12.0f + 8.0f * i, 0.5f, -6.0f});
            auto& box = zone.AddBehaviour<BoxCollider>();
            box.size = {2, 1, 2};
            box.isTrigger = true;
        }
        for (int c = 0; c < 5; ++c) {
            SceneObject& character = engine.CreateObject("Enemy");
            character.SetPosition({-8.0f + 4.0f * c, 0, 6});
            for (int b = 0; b < 3; ++b) {
                SceneObject& bone = engine.CreateObject("Bone", &character);
                bone.SetLocalPosition({0, 0.5f + 0.6f * b, 0});
                bone.AddBehaviour<RigidBody>().AddAnimationDriver();
                auto& capsule = bone.AddBehaviour<CapsuleCollider>();
                capsule.radius = 0.2f;
                capsule.height = 0.6f;
                auto& part = bone.AddBehaviour<SphereCollider>();
                part.radius = 0.25f;
                part.isTrigger = true;
                bones.push_back(&bone);
            }
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject& loose = engine.CreateObject("Gun");
            loose.SetPosition({-3.0f + 2.0f * i, 2.0f + i, 3});
            loose.AddBehaviour<RigidBody>().mass = 2.0f;
            loose.AddBehaviour<BoxCollider>().size = {0.6f, 0.2f, 0.2f};
        }
        knife = &engine.CreateObject("Knife");
        knife->AddBehaviour<RigidBody>().isKinematic = true;
        auto& blade = knife->AddBehaviour<BoxCollider>();
        blade.size = {0.05f, 0.05f, 0.4f};
        blade.isTrigger = true;
        ResetKnife();
        physics.PhysicsStep(Step);
    }

    /// What the game does between two steps: animation poses the bones, the knife flies on.
    void Move() {
        time += Step;
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const float sway = 0.05f * std::sin(3.0f * time + static_cast<float>(i));
            bones[i]->SetLocalPosition({sway, 0.5f + 0.6f * static_cast<float>(i % 3), 0});
        }
        knife->Translate({0, 0, 85.0f * Step});
        if (knife->Position().z > 30.0f) ResetKnife();
    }

    void ResetKnife() {
        knife->SetPosition({0, 1.1f, -30});
        knife->FindBehaviour<RigidBody>()->Teleported();
    }

    static EngineConfig QuietConfig() {
        EngineConfig config;
        config.log.console = false;
        return config;
    }

    Engine engine;
    PhysicsWorld& physics;
    std::vector<SceneObject*> bones;
    SceneObject* knife = nullptr;
    float time = 0.0f;
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.Move();
        level.physics.PhysicsStep(Step);
    }
    state.counters["colliders"] = static_cast<double>(level.physics.ColliderCount());
    state.counters["bodies"] = static_cast<double>(level.physics.BodyCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// A fan of 100 rays from where the player stands, as taps across the screen would cast.
void BM_HundredRayCasts(benchmark::State& state) {
    Level level;
    for (int i = 0; i < 50; ++i) {
        level.Move();
        level.physics.PhysicsStep(Step);
    }
    std::vector<Ray> rays;
    for (int i = 0; i < 100; ++i) {
        const float x = -0.6f + 1.2f * static_cast<float>(i % 10) / 9.0f;
        const float y = -0.4f + 0.5f * static_cast<float>(i / 10) / 9.0f;
        rays.push_back(Ray{{0, 1.6f, -6}, glm::normalize(Vec3(x, y, 1))});
    }
    int hits = 0;
    for (auto _ : state) {
        for (const Ray& ray : rays)
            hits += level.physics.RayCast(ray).has_value() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit share"] =
        static_cast<double>(hits) / (100.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_HundredRayCasts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
