#pragma once
// A headless engine with its physics world, helpers to build small scenes, and a behaviour that
// writes every contact its object hears of into a shared journal.

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace engine::testing {

using tapstrike::testing_support::QuietEngineConfig;

using Journal = std::vector<std::string>;

/// The two sides of one contact are told in Bullet's pair order; tests compare sorted journals.
inline Journal Sorted(Journal journal) {
    std::sort(journal.begin(), journal.end());
    return journal;
}

/// Notes "Self<Other" for a trigger entered and "Self|Other" for a collision.
class ContactLog : public Behaviour {
public:
    explicit ContactLog(Journal& journal) : journal(journal) {}

    std::function<void(Collider&)> onTrigger; // optional extra work when a trigger is entered

    void WhenTriggerEntered(Collider& other) override {
        journal.push_back(Object().Name() + "<" + other.Object().Name());
        if (onTrigger) onTrigger(other);
    }
    void WhenCollided(SceneObject& other) override {
        journal.push_back(Object().Name() + "|" + other.Name());
    }

private:
    Journal& journal;
};

/// Moves its object by `velocity` units per second of game time in every frame step, as the
/// game's thrown weapon does.
class Mover : public Behaviour {
public:
    Vec3 velocity{0.0f};
    void FrameStep() override { Object().Translate(velocity * GetTime().DeltaTime()); }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float Step = 0.02f; // one frame of exactly one physics step

    SceneObject& Make(const std::string& name, const Vec3& position,
                      SceneObject* parent = nullptr) {
        SceneObject& object = engine.CreateObject(name, parent);
        object.SetPosition(position);
        return object;
    }
    BoxCollider& AddBox(SceneObject& object, const Vec3& size, bool trigger = false) {
        auto& box = object.AddBehaviour<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return box;
    }
    SphereCollider& AddSphere(SceneObject& object, float radius, bool trigger = false) {
        auto& sphere = object.AddBehaviour<SphereCollider>();
        sphere.radius = radius;
        sphere.isTrigger = trigger;
        return sphere;
    }
    RigidBody& AddBody(SceneObject& object, bool kinematic, float mass = 1.0f) {
        auto& body = object.AddBehaviour<RigidBody>();
        body.isKinematic = kinematic;
        body.mass = mass;
        return body;
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            engine.Frame(Step);
    }

    Journal journal; // outlives the engine
    Engine engine{QuietEngineConfig()};
    PhysicsWorld& physics = engine.Module<PhysicsWorld>();
};

} // namespace engine::testing
