#pragma once
// The scene physics of one Engine, as an engine module (made on first use by any collider or
// body, or by engine.Module<PhysicsWorld>()). Bullet does the simulation and the contact
// detection; no Bullet type leaves engine/physics.
//
// Each fixed step, in order:
//   1. sync: colliders and bodies registered, removed or changed since the last step are
//      applied, and joints made or removed with their bodies; static colliders and kinematic (or
//      animation-driven) bodies take the placement of their objects; a dynamic body whose object
//      game code moved jumps there;
//   2. kinematic bodies' moves since the last step are swept for triggers on the way (a move
//      over 10 units in one step, or after RigidBody::Teleported(), counts as a jump instead);
//   3. the simulation steps; dynamic bodies write their placement back (parents first);
//   4. pairs that began to overlap (one of them a trigger, one with a body) get
//      WhenTriggerEntered on the behaviours of both colliders' objects, once per pair until they
//      separate; solid pairs that began touching (one with a simulated body) get WhenCollided,
//      on each collider's object and its body's, naming the other side's body object. An object
//      marked for destruction hears nothing more, even of pairs found in the same step.
// A trigger carried by a simulated body is placed where the body was at the start of the step,
// so its reports trail the body by one step.
// Queries (RayCast, OverlapSphere) run the sync of step 1 first when anything moved since the
// last one, so they see the scene as game code has just left it; they test the exact shapes.

#include "engine/core/engine.h"
#include "engine/math/ray.h"
#include "engine/physics/layer_mask.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace engine {

class Collider;
class Joint;
class RigidBody;

/// Whether a query reports trigger colliders.
enum class TriggerHits : std::uint8_t { Include, Ignore };

/// The first thing a ray met.
struct RayHit {
    Vec3 point{0.0f};              ///< world position where the ray entered the collider
    Vec3 normal{0.0f};             ///< unit surface normal there, facing the ray's origin
    float distance = 0.0f;         ///< units from the ray's origin (its direction taken as unit)
    Collider* collider = nullptr;  ///< the collider hit (valid until the end of the frame)
    SceneObject* object = nullptr; ///< its body's object, or else the collider's own
};

class PhysicsWorld final : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) =
        delete; // owns the simulation and is pointed at by colliders
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- settings ---
    /// Units/s² applied to every dynamic body that uses gravity; (0, -9.81, 0) by default.
    [[nodiscard]] Vec3 Gravity() const noexcept { return gravity; }
    void SetGravity(const Vec3& unitsPerSecondSquared);

    // --- queries ---
    /// The nearest collider the ray enters within `maxDistance`, on a layer of `layers`. A ray
    /// that starts inside a collider does not hit that collider. Triggers are hit unless asked:
    /// a tap has to find a character's body parts, whose colliders are often triggers.
    [[nodiscard]] std::optional<RayHit>
    RayCast(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
            LayerMask layers = DefaultRayLayers, TriggerHits triggers = TriggerHits::Include);
    /// Every collider that touches or lies inside the ball, in the order they were registered.
    [[nodiscard]] std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                       LayerMask layers = AllLayers,
                                                       TriggerHits triggers = TriggerHits::Include);
    /// Brings the simulation up to date with the scene now. Queries do this themselves whenever
    /// a transform, a parent or the set of colliders and bodies changed; a change to a collider's
    /// fields alone (centre, size, trigger flag) reaches them at the next step or this call.
    void SyncTransforms();

    // --- diagnostics ---
    [[nodiscard]] std::size_t ColliderCount() const noexcept;
    [[nodiscard]] std::size_t BodyCount() const noexcept;
    /// Joints whose two bodies are joined in the simulation now.
    [[nodiscard]] std::size_t ActiveJointCount() const noexcept;
    [[nodiscard]] Engine& GetEngine() const noexcept { return engine; }

    // --- the frame ---
    void PhysicsStep(float stepSeconds) override;
    /// One step of `stepSeconds` for `bodies` alone: every other simulated body is held where it
    /// is, with its velocity. For what must still move while the game's time stands still (a
    /// character falling behind the screen that froze the game); reports go out as in a step.
    void StepAlone(std::span<RigidBody* const> bodies, float stepSeconds);

    struct Impl; // Bullet's world and the records of colliders and bodies (physics_world.cpp)

private:
    friend class Collider;
    friend class Joint;
    friend class RigidBody;

    // registration, from the behaviours' enabled and disabled hooks
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(RigidBody& body);
    void Unregister(RigidBody& body);
    void Register(Joint& joint);
    void Unregister(Joint& joint);
    [[nodiscard]] bool JointActive(const Joint& joint) const noexcept;

    // queries
    void SyncForQuery();

    // motion asked for by game code (RigidBody forwards here while registered)
    void AddBodyImpulse(RigidBody& body, const Vec3& impulse);
    void SetBodyVelocity(RigidBody& body, const Vec3& velocity);
    void SetBodyAngularVelocity(RigidBody& body, const Vec3& velocity);
    [[nodiscard]] Vec3 BodyVelocity(const RigidBody& body) const;
    [[nodiscard]] Vec3 BodyAngularVelocity(const RigidBody& body) const;
    [[nodiscard]] bool BodySleeping(const RigidBody& body) const;
    void WakeBody(RigidBody& body);

    Engine& engine;
    Vec3 gravity{0.0f, -9.81f, 0.0f};
    std::unique_ptr<Impl> impl;
};

} // namespace engine
