#pragma once
// Internal to engine/physics (only its .cpp files include this): the physics world's record of
// each registered collider and body, and the Bullet objects that stand for them.
//
// Mapping to Bullet: a body is one btRigidBody whose compound shape holds its solid colliders
// (child i = solids[i]). A static collider and every trigger are btCollisionObjects of their own;
// a trigger owned by a body follows the collider's placement each step. Broadphase groups keep
// out the pairs that could never report anything (static with static, kinematic solids with
// static solids or with each other), so Bullet never works on them.

#include "engine/physics/physics_world.h"
#include "engine/physics/world_shape.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::physics_internal {

struct BodyEntry;

// Broadphase groups: a pair is considered when each one's group is in the other's mask.
enum Group : int {
    StaticTrigger = 1 << 0,
    StaticSolid = 1 << 1,
    BodyTrigger = 1 << 2,
    KinematicSolid = 1 << 3,
    DynamicSolid = 1 << 4,
    EveryGroup = StaticTrigger | StaticSolid | BodyTrigger | KinematicSolid | DynamicSolid,
};

[[nodiscard]] constexpr int MaskOf(int group) noexcept {
    switch (group) {
    case StaticTrigger:
        return BodyTrigger | KinematicSolid | DynamicSolid;
    case StaticSolid:
        return BodyTrigger | DynamicSolid;
    case KinematicSolid:
        return StaticTrigger | BodyTrigger | DynamicSolid;
    default:
        return EveryGroup; // body triggers and dynamic solids meet everything
    }
}

// What a Bullet object's user index says it stands for.
enum class ObjectKind : int { None = 0, Collider = 1, Body = 2 };

struct ColliderEntry {
    Collider* collider = nullptr;
    std::uint64_t id = 0;  // unique for the world's lifetime (pair keys use it)
    std::size_t index = 0; // in Impl::colliders

    // as of the last sync
    bool live = false;     // takes part (not being destroyed)
    bool dirty = true;     // its Bullet membership must be redone at the next sync
    WorldShape shape;      // placed in the world
    btTransform placement; // shape centre and rotation
    BodyEntry* owner = nullptr;
    bool trigger = false;
    // FindOwner's answer, kept while Impl::ownerEpoch stays what it was then
    BodyEntry* foundOwner = nullptr;
    std::uint64_t ownerFoundAt = 0;

    // Bullet
    WorldShape builtFrom; // the dimensions `bulletShape` was made for
    std::unique_ptr<btConvexShape> bulletShape;
    std::unique_ptr<btCollisionObject> standalone; // static collider or trigger, else null
    bool standaloneInWorld = false;
    int childIndex = -1; // in the owner's compound, when a solid of a body

    // sweeping of kinematic moves
    btTransform sweepFrom; // placement at the end of the last step
    bool hasSweepFrom = false;
};

struct BodyEntry {
    RigidBody* body = nullptr;
    std::uint64_t id = 0;
    std::size_t index = 0; // in Impl::bodies

    bool live = false;
    bool simulated = false;   // as applied to Bullet
    bool needsRebuild = true; // membership, shapes or mode changed
    float appliedMass = 0.0f;
    bool appliedGravity = true;
    float appliedDrag = -1.0f;
    bool massWarned = false; // a bad mass was reported once
    float appliedAngularDrag = -1.0f;
    Vec3 lastPosition{0.0f}; // placement last taken from or written to the object
    Quat lastRotation = IdentityRotation;
    // Bullet places a body by its centre of mass: the solids' centre, in the object's frame
    // (world units). The Bullet body sits at the object's placement times this.
    btTransform centreOfMass = btTransform::getIdentity();

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    bool inWorld = false;
    std::vector<ColliderEntry*> solids; // compound children in order
    std::size_t ownedColliders = 0;     // entries whose `owner` it is, solids and triggers
};

struct JointEntry {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint; // while both bodies are in the simulation
    BodyEntry* own = nullptr;                      // the bodies it joins, while it has one
    BodyEntry* connected = nullptr;
};

struct PairKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    friend bool operator==(const PairKey&, const PairKey&) = default;
};

struct PairKeyHash {
    std::size_t operator()(const PairKey& key) const noexcept {
        return std::hash<std::uint64_t>{}(key.low * 0x9E3779B97F4A7C15ull ^ key.high);
    }
};

[[nodiscard]] inline PairKey MakePairKey(const ColliderEntry& a, const ColliderEntry& b) noexcept {
    return a.id < b.id ? PairKey{a.id, b.id} : PairKey{b.id, a.id};
}

[[nodiscard]] inline btVector3 ToBullet(const Vec3& v) noexcept {
    return {v.x, v.y, v.z};
}
[[nodiscard]] inline btQuaternion ToBullet(const Quat& q) noexcept {
    return {q.x, q.y, q.z, q.w};
}
[[nodiscard]] inline Vec3 FromBullet(const btVector3& v) noexcept {
    return {v.x(), v.y(), v.z()};
}
[[nodiscard]] inline Quat FromBullet(const btQuaternion& q) noexcept {
    return glm::normalize(Quat(q.w(), q.x(), q.y(), q.z()));
}

} // namespace engine::physics_internal

namespace engine {

struct PhysicsWorld::Impl {
    explicit Impl(Engine& engine);
    ~Impl();
    Impl(const Impl&) = delete; // Bullet's objects point at each other
    Impl& operator=(const Impl&) = delete;

    // --- the step (physics_world.cpp) ---
    void SyncStructure();
    void SyncPlacements();
    void ApplyPendingMotion();
    void SweepKinematicMoves();
    void WriteBack();
    void CollectEnteredPairs();
    void RecordSweepOrigins();
    void DeliverEvents();

    // --- records ---
    [[nodiscard]] physics_internal::BodyEntry* FindOwner(const SceneObject& object) const;
    [[nodiscard]] physics_internal::ColliderEntry* Resolve(const btCollisionObject& object,
                                                           int child) const;
    void Detach(physics_internal::ColliderEntry& entry);
    void AddStandalone(physics_internal::ColliderEntry& entry);
    void Unbuild(physics_internal::BodyEntry& body);
    void Rebuild(physics_internal::BodyEntry& body);
    void ForgetPairsOf(const physics_internal::ColliderEntry& entry);
    void DetachJoints(const physics_internal::BodyEntry& body);
    void RemoveConstraint(physics_internal::JointEntry& joint);
    void SyncJoints();
    void MakeConstraint(physics_internal::JointEntry& entry, physics_internal::BodyEntry& own,
                        physics_internal::BodyEntry& other);
    [[nodiscard]] physics_internal::BodyEntry* LiveEntryOf(const RigidBody* body) const;
    [[nodiscard]] float SimulatedMass(physics_internal::BodyEntry& body);

    Engine& engine;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<std::unique_ptr<physics_internal::ColliderEntry>> colliders; // registration order
    std::vector<std::unique_ptr<physics_internal::BodyEntry>> bodies;
    std::unordered_map<const SceneObject*, physics_internal::BodyEntry*> bodyByObject;
    std::vector<std::unique_ptr<physics_internal::JointEntry>> joints; // registration order
    bool jointsDirty = false; // a joint or a body changed: joints are looked at in the next sync
    /// Pairs overlapping or touching at the end of the last step.
    std::unordered_set<physics_internal::PairKey, physics_internal::PairKeyHash> touching;
    std::uint64_t nextId = 1;
    // What the last sync saw, so that queries skip it while nothing has changed.
    std::uint64_t changes = 1; // registrations and steps since the world began
    std::uint64_t syncedChanges = 0;
    std::uint64_t syncedTransformVersion = 0;
    // Which body owns a collider changes only when a body comes, goes or starts being destroyed,
    // or an object moves to another parent; each of those starts a new epoch.
    std::uint64_t ownerEpoch = 1;
    std::uint64_t ownerActivityVersion = 0; // the Engine's count of activity changes seen

    // per-step scratch, kept to avoid allocating every step
    struct Event {
        bool trigger = false;
        Ref<Collider> a;
        Ref<Collider> b;
    };
    std::unordered_set<physics_internal::PairKey, physics_internal::PairKeyHash> touchingNow;
    std::vector<std::pair<physics_internal::ColliderEntry*, physics_internal::ColliderEntry*>>
        swept;
    std::vector<Event> events;
};

} // namespace engine
