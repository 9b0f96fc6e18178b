// The physics world module: registration of colliders and bodies, and the fixed step with its
// sync, sweep, simulation, write-back and contact reports.
#include "engine/physics/physics_world.h"

#include "engine/physics/bullet_records.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

using physics_internal::BodyEntry;
using physics_internal::ColliderEntry;
using physics_internal::FromBullet;
using physics_internal::JointEntry;
using physics_internal::MakePairKey;
using physics_internal::MaskOf;
using physics_internal::ObjectKind;
using physics_internal::ToBullet;
using physics_internal::WorldShape;
namespace group = physics_internal;

namespace {

// A trigger pair overlaps when Bullet's distance is at most this (touching counts).
constexpr btScalar TriggerOverlapDistance = 1e-4f;
// A solid pair touches while a contact point is this close; resting contacts jitter around 0.
constexpr btScalar SolidTouchDistance = 0.01f;
// A kinematic move longer than this in one step (500 units/s) is a jump, not a motion: its way
// is not swept, so putting a character back at its start crosses no triggers.
constexpr float LongestSweptMove = 10.0f;
// Bullet shapes need some size; thinner authored shapes are thickened to this.
constexpr float MinimumHalfSize = 1e-3f;

// How a touching pair is reported. None marks pairs that Bullet may find but that no hook hears
// of.
enum class PairKind { None, Trigger, Collision };

// The order of the tests matters. The owner test comes first, so a body's trigger does not report
// that body's own solids. A trigger on either side then decides before simulation is looked at, so
// a kinematic body still enters triggers. Two solids collide only if at least one belongs to a
// simulated body; a kinematic solid against a static one gives None.
PairKind Classify(const ColliderEntry& a, const ColliderEntry& b) {
    if (a.owner && a.owner == b.owner) return PairKind::None; // parts of one body
    if (a.trigger || b.trigger) return a.owner || b.owner ? PairKind::Trigger : PairKind::None;
    const bool simulated = (a.owner && a.owner->simulated) || (b.owner && b.owner->simulated);
    return simulated ? PairKind::Collision : PairKind::None;
}

btTransform MakeTransform(const Vec3& position, const Quat& rotation) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}

// Used to tell whether a compound's child has moved. The local placement is worked out anew at
// each sync, so exact comparison would take rounding for movement. Squared lengths are compared
// with the squared tolerance to avoid roots.
bool SameTransform(const btTransform& a, const btTransform& b) {
    constexpr btScalar tolerance = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
    for (int row = 0; row < 3; ++row) {
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > tolerance * tolerance) return false;
    }
    return true;
}

// The quaternions q and -q are the same rotation, hence the absolute value of the dot product.
// That dot is the cosine of half the angle between them, so turns up to about 0.16 degrees count
// as the same; positions may differ by 1e-5 units.
bool SamePlacement(const Vec3& p1, const Quat& r1, const Vec3& p2, const Quat& r2) {
    return glm::dot(p1 - p2, p1 - p2) <= 1e-10f && std::abs(glm::dot(r1, r2)) >= 1.0f - 1e-6f;
}

// Compares only what a Bullet shape is built from. Centre and rotation are left out, since a
// collider that merely moves keeps its shape.
bool SameDimensions(const WorldShape& a, const WorldShape& b) {
    const auto near = [](float x, float y) {
        // The tolerance is relative above 1 and absolute below: a size of 100 may differ by 1e-4,
        // a size of 0.5 by 1e-6.
        return std::abs(x - y) <= 1e-6f * std::max(1.0f, std::abs(x));
    };
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case ColliderShape::Box:
        return near(a.halfExtents.x, b.halfExtents.x) && near(a.halfExtents.y, b.halfExtents.y) &&
               near(a.halfExtents.z, b.halfExtents.z);
    case ColliderShape::Sphere:
        return near(a.radius, b.radius);
    case ColliderShape::Capsule:
        return a.axis == b.axis && near(a.radius, b.radius) && near(a.halfSegment, b.halfSegment);
    }
    return false;
}

// Builds the shape around its own origin; the placement is given separately, to the collision
// object or as the compound's child transform. Sizes are raised to the minimum here only, so the
// WorldShape that queries read keeps its authored size.
std::unique_ptr<btConvexShape> MakeBulletShape(const WorldShape& shape) {
    switch (shape.kind) {
    case ColliderShape::Box: {
        // With halves of (1, 0.02, 1) the margin below becomes 0.01, half the thinnest half; with
        // halves of 1 it stays at 0.04.
        const Vec3 half = glm::max(shape.halfExtents, Vec3(MinimumHalfSize));
        auto box = std::make_unique<btBoxShape>(ToBullet(half));
        // The margin lies inside a box's extents; a thin box needs a thinner one.
        box->setMargin(std::min(0.04f, 0.5f * std::min({half.x, half.y, half.z})));
        return box;
    }
    case ColliderShape::Sphere:
        return std::make_unique<btSphereShape>(std::max(shape.radius, MinimumHalfSize));
    case ColliderShape::Capsule: {
        const float radius = std::max(shape.radius, MinimumHalfSize);
        // Bullet's capsule length runs between the cap centres and leaves the caps out. A radius
        // of 0.5 and a half segment of 0.5 give a length of 1 here and 2 from end to end.
        const float length = 2.0f * shape.halfSegment;
        if (shape.axis == 0) return std::make_unique<btCapsuleShapeX>(radius, length);
        if (shape.axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, length);
        return std::make_unique<btCapsuleShape>(radius, length);
    }
    }
    // Reached only for a kind outside the enum; callers still get a shape rather than null.
    return std::make_unique<btSphereShape>(0.5f);
}

// Weighs the solids against each other for a body's centre of mass. The box takes half extents,
// hence the 8: halves of 0.5, 1 and 2 give a volume of 8. The capsule is its cylinder plus the two
// caps as one ball.
btScalar Volume(const WorldShape& shape) {
    constexpr float Pi = 3.14159265f;
    switch (shape.kind) {
    case ColliderShape::Box:
        return 8.0f * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
    case ColliderShape::Sphere:
        return 4.0f / 3.0f * Pi * shape.radius * shape.radius * shape.radius;
    case ColliderShape::Capsule:
        return Pi * shape.radius * shape.radius *
               (2.0f * shape.halfSegment + 4.0f / 3.0f * shape.radius);
    }
    return 0.0f;
}

// Number of objects above this one, 0 for a root. WriteBack sorts by it.
int Depth(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* o = object.Parent(); o; o = o->Parent())
        ++depth;
    return depth;
}

// Accepts null, which is what a Ref gives in DeliverEvents once its collider is gone. It is asked
// again between hooks, since a hook can disable or destroy either side.
bool TakesPart(const Collider* collider) {
    return collider && collider->IsActiveAndEnabled() && !collider->IsBeingDestroyed();
}

// Calls `call` on every behaviour of `object` that is enabled and not on its way out; a hook may
// add or remove behaviours, so the list is taken first.
template <typename Call> void Notify(SceneObject& object, Call call) {
    // Holds references instead of plain pointers, and looks each one up just before its call, so a
    // behaviour that an earlier hook removed or disabled is passed over.
    std::vector<Ref<Behaviour>> targets;
    targets.reserve(object.Behaviours().size());
    for (const auto& b : object.Behaviours())
        targets.emplace_back(*b);
    for (const Ref<Behaviour>& ref : targets) {
        Behaviour* b = ref.Get();
        if (b && b->IsActiveAndEnabled() && !b->IsBeingDestroyed()) call(*b);
    }
}

// Every object a convex sweep passes through, except those of the sweeping body.
struct SweepHits final : btCollisionWorld::ConvexResultCallback {
    explicit SweepHits(const BodyEntry& self) : self(self) {}

    // The base test applies the group and mask. Then the sweeping body's own parts are left out:
    // its compound is known by the user pointer, its triggers by their owner.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ConvexResultCallback::needsCollision(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getUserIndex() == static_cast<int>(ObjectKind::Body)) {
            return object->getUserPointer() != &self;
        }
        const auto* entry = static_cast<const ColliderEntry*>(object->getUserPointer());
        return entry && entry->owner != &self;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
        // For a compound shape Bullet puts the child's index in this field. Without shape info
        // there is no child, and -1 leaves the choice to Resolve.
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        hits.emplace_back(result.m_hitCollisionObject, child);
        return m_closestHitFraction; // not lowered: every hit along the way is wanted
    }

    const BodyEntry& self;
    std::vector<std::pair<const btCollisionObject*, int>> hits;
};

} // namespace

// ---------------------------------------------------------------- the module

PhysicsWorld::Impl::Impl(Engine& engine) : engine(engine) {
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    // A ragdoll's chain of light limbs on a heavy torso needs more passes than loose boxes to
    // settle instead of trembling; the passes cost nothing while no joint or contact is awake.
    world.getSolverInfo().m_numIterations = 20;
    // Lets the broadphase look for new pairs in one pass per update instead of at each insertion
    // or move.
    broadphase.m_deferedcollide = true;
}

// Takes the objects out but frees nothing itself. The records are declared after `world` in Impl,
// so they are destroyed before it; anything left inside would have the world holding pointers to
// freed memory.
PhysicsWorld::Impl::~Impl() {
    // Bullet's objects leave the world before it goes, joints before the bodies they join.
    for (auto& joint : joints) {
        if (joint->constraint) world.removeConstraint(joint->constraint.get());
    }
    for (auto& body : bodies) {
        if (body->inWorld) world.removeRigidBody(body->rigid.get());
    }
    for (auto& entry : colliders) {
        if (entry->standaloneInWorld) world.removeCollisionObject(entry->standalone.get());
    }
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine(engine), impl(std::make_unique<Impl>(engine)) {}

// Behaviours can outlive the world. Clearing their back pointers keeps a later WhenDisabled or
// destructor of a collider or joint from calling Unregister on a world that is gone.
PhysicsWorld::~PhysicsWorld() {
    for (auto& entry : impl->colliders) {
        entry->collider->world = nullptr;
        entry->collider->entry = nullptr;
    }
    for (auto& body : impl->bodies) {
        body->body->world = nullptr;
        body->body->entry = nullptr;
    }
    for (auto& joint : impl->joints) {
        joint->joint->world = nullptr;
        joint->joint->entry = nullptr;
    }
}

// Bullet's own setGravity passes the new value only to awake bodies. The loop gives it to sleeping
// ones as well and wakes them, so a box at rest starts to move when gravity turns.
void PhysicsWorld::SetGravity(const Vec3& unitsPerSecondSquared) {
    gravity = unitsPerSecondSquared;
    impl->world.setGravity(ToBullet(gravity));
    for (auto& body : impl->bodies) {
        if (!body->inWorld || !body->simulated || !body->appliedGravity) continue;
        body->rigid->setGravity(ToBullet(gravity));
        body->rigid->activate(true);
    }
}

std::size_t PhysicsWorld::ColliderCount() const noexcept {
    return impl->colliders.size();
}
std::size_t PhysicsWorld::BodyCount() const noexcept {
    return impl->bodies.size();
}
// Counts joints that hold a constraint now; one registered but still waiting for a body is not
// included.
std::size_t PhysicsWorld::ActiveJointCount() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(impl->joints.begin(), impl->joints.end(),
                      [](const auto& joint) { return joint->constraint != nullptr; }));
}

// Structure comes first: it places the shapes and builds the compounds that SyncPlacements then
// moves. The two counters are stored last, and SyncForQuery compares against them.
void PhysicsWorld::SyncTransforms() {
    impl->SyncStructure();
    impl->SyncPlacements();
    impl->syncedChanges = impl->changes;
    impl->syncedTransformVersion = engine.TransformVersion();
}

// Makes a run of queries cost a single sync while no registration, step or transform change comes
// between them.
void PhysicsWorld::SyncForQuery() {
    if (impl->syncedChanges == impl->changes &&
        impl->syncedTransformVersion == engine.TransformVersion())
        return;
    SyncTransforms();
}

// The order carries the step. Pending motion needs bodies already rebuilt, the sweep needs last
// step's origins before RecordSweepOrigins replaces them, and pairs are collected while the swept
// entry pointers are still valid. Hooks run last, because they may register, unregister or destroy
// anything the earlier stages walk over.
void PhysicsWorld::PhysicsStep(float stepSeconds) {
    impl->SyncStructure();
    impl->SyncPlacements();
    impl->ApplyPendingMotion();
    impl->SweepKinematicMoves();
    // With zero substeps Bullet makes one step of exactly `stepSeconds` and carries no remainder
    // over to the next call.
    impl->world.stepSimulation(stepSeconds, 0, stepSeconds);
    impl->WriteBack();
    impl->CollectEnteredPairs();
    impl->RecordSweepOrigins();
    // Counted before the events go out, so a hook that casts a ray gets a fresh sync with the
    // placements just written back.
    ++impl->changes;
    impl->DeliverEvents();
}

// Steps only the simulated bodies listed; the other simulated ones stand still. Kinematic bodies
// still take their new placement, but their moves are not swept. New contacts are reported as in a
// full step, and sweep origins move on, so the next full step sweeps from here.
void PhysicsWorld::StepAlone(std::span<RigidBody* const> bodies, float stepSeconds) {
    impl->SyncStructure();
    // The last full step's swept triggers were reported by it; their colliders may have gone
    // since (the structure was just synced), so they are not looked at again.
    impl->swept.clear();
    impl->SyncPlacements();
    impl->ApplyPendingMotion();
    // The others are taken out of the simulation for the step, their state put back after it:
    // Bullet then neither moves them nor counts the step towards their sleep.
    struct Held {
        btRigidBody* rigid;
        int state;
        // Time Bullet has already counted towards putting the body to sleep.
        btScalar sleepyFor;
        btVector3 velocity;
        btVector3 turning;
    };
    std::vector<Held> held;
    for (auto& body : impl->bodies) {
        // Kinematic bodies are not held: their placement comes from their transforms, not from the
        // simulation.
        if (!body->inWorld || !body->simulated) continue;
        if (std::find(bodies.begin(), bodies.end(), body->body) != bodies.end()) continue;
        btRigidBody& rigid = *body->rigid;
        held.push_back({&rigid, rigid.getActivationState(), rigid.getDeactivationTime(),
                        rigid.getLinearVelocity(), rigid.getAngularVelocity()});
        rigid.forceActivationState(DISABLE_SIMULATION);
    }
    impl->world.stepSimulation(stepSeconds, 0, stepSeconds);
    for (const Held& h : held) {
        // The forcing setter is needed, since Bullet's plain one does not leave
        // DISABLE_SIMULATION. The time and velocities are put back with the state, so a held body
        // goes on as if no step had happened.
        h.rigid->forceActivationState(h.state);
        h.rigid->setDeactivationTime(h.sleepyFor);
        h.rigid->setLinearVelocity(h.velocity);
        h.rigid->setAngularVelocity(h.turning);
    }
    impl->WriteBack();
    impl->CollectEnteredPairs();
    impl->RecordSweepOrigins();
    ++impl->changes;
    impl->DeliverEvents();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& collider) {
    // Only files a record. The entry starts dirty, and the next sync finds its owner and builds
    // its Bullet side, so registering many colliders in a row stays cheap.
    ++impl->changes;
    ENGINE_ASSERT(collider.entry == nullptr, "internal: {} registered twice", collider.Describe());
    auto entry = std::make_unique<ColliderEntry>();
    entry->collider = &collider;
    // Unlike `index`, an id is not handed out again, so a pair remembered for a removed collider
    // cannot match a later one.
    entry->id = impl->nextId++;
    entry->index = impl->colliders.size();
    collider.world = this;
    collider.entry = entry.get();
    impl->colliders.push_back(std::move(entry));
}

// Detach runs while the entry still knows its owner, because a solid leaves by unbuilding the
// whole body, whose compound points at the solid's shape. The next sync rebuilds that body from
// the solids that remain.
void PhysicsWorld::Unregister(Collider& collider) {
    ++impl->changes;
    ColliderEntry* entry = collider.entry;
    if (!entry) return;
    impl->Detach(*entry);
    impl->ForgetPairsOf(*entry);
    if (entry->owner) --entry->owner->ownedColliders;
    const std::size_t index = entry->index;
    // Frees the entry and keeps registration order. Later entries close up, so their indices are
    // written again: after removing index 2 of five, the former 3 and 4 become 2 and 3.
    impl->colliders.erase(impl->colliders.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < impl->colliders.size(); ++i)
        impl->colliders[i]->index = i;
    collider.world = nullptr;
    collider.entry = nullptr;
}

void PhysicsWorld::Register(RigidBody& body) {
    ++impl->changes;
    ENGINE_ASSERT(body.entry == nullptr, "internal: {} registered twice", body.Describe());
    const SceneObject* object = &body.Object();
    // One body per object. A second one gets no entry, so its Unregister returns early and leaves
    // the first one's record alone.
    if (impl->bodyByObject.contains(object)) {
        engine.GetLog().Error("physics: {} has a second RigidBody; only the first one moves it",
                              object->Describe());
        return;
    }
    auto entry = std::make_unique<BodyEntry>();
    entry->body = &body;
    entry->id = impl->nextId++;
    entry->index = impl->bodies.size();
    entry->compound = std::make_unique<btCompoundShape>();
    // A placeholder with zero mass, an empty compound and no motion state; placements are set
    // directly. The first sync's Rebuild gives it its real shape, mass and mode.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, entry->compound.get());
    entry->rigid = std::make_unique<btRigidBody>(info);
    entry->rigid->setUserIndex(static_cast<int>(ObjectKind::Body));
    entry->rigid->setUserPointer(entry.get());
    body.world = this;
    body.entry = entry.get();
    impl->bodyByObject[object] = entry.get();
    impl->bodies.push_back(std::move(entry));
    // Makes colliders look for their owner again. The new entry is not live yet, and FindOwner
    // passes it over until SyncStructure has marked it.
    ++impl->ownerEpoch;
}

void PhysicsWorld::Unregister(RigidBody& body) {
    ++impl->changes;
    BodyEntry* entry = body.entry;
    if (!entry) return;
    // Goes first: it removes the joints' constraints and takes the body out of the world while the
    // entry still exists. Afterwards its solids have no child index, so Detach in the loop below
    // only has standalone triggers to remove.
    impl->Unbuild(*entry);
    // Stops at its last collider: a level's teardown unregisters every body in turn.
    for (auto& collider : impl->colliders) {
        if (entry->ownedColliders == 0) break;
        if (collider->owner != entry) continue;
        impl->Detach(*collider);
        collider->owner = nullptr;
        --entry->ownedColliders;
        collider->dirty = true; // finds its new body (or none) at the next sync
    }
    impl->bodyByObject.erase(&body.Object());
    // Entries may still hold this body in `foundOwner`. The new epoch makes SyncStructure look
    // again before that pointer is used.
    ++impl->ownerEpoch;
    const std::size_t index = entry->index;
    impl->bodies.erase(impl->bodies.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < impl->bodies.size(); ++i)
        impl->bodies[i]->index = i;
    body.world = nullptr;
    body.entry = nullptr;
}

void PhysicsWorld::Register(Joint& joint) {
    // No constraint is made here. The bodies may not be registered or built yet, so the next sync
    // decides.
    ++impl->changes;
    ENGINE_ASSERT(joint.entry == nullptr, "internal: {} registered twice", joint.Describe());
    auto entry = std::make_unique<JointEntry>();
    entry->joint = &joint;
    joint.world = this;
    joint.entry = entry.get();
    impl->joints.push_back(std::move(entry));
    impl->jointsDirty = true;
}

void PhysicsWorld::Unregister(Joint& joint) {
    ++impl->changes;
    JointEntry* entry = joint.entry;
    if (!entry) return;
    // Must come before the entry is erased, since the entry owns the constraint and Bullet's world
    // points at it.
    impl->RemoveConstraint(*entry);
    std::erase_if(impl->joints, [entry](const auto& owned) { return owned.get() == entry; });
    joint.world = nullptr;
    joint.entry = nullptr;
}

bool PhysicsWorld::JointActive(const Joint& joint) const noexcept {
    return joint.entry && joint.entry->constraint;
}

// ---------------------------------------------------------------- records

BodyEntry* PhysicsWorld::Impl::FindOwner(const SceneObject& object) const {
    // The search begins at the object itself, so its own body wins over a parent's. A body on its
    // way out is passed over and the collider goes to the next one above.
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        const auto it = bodyByObject.find(o);
        if (it != bodyByObject.end() && it->second->live) return it->second;
    }
    return nullptr;
}

// Turns what Bullet reports back into a collider's record, using the kind and pointer stored on
// the object. A null result means the collider cannot be told, and callers skip it.
ColliderEntry* PhysicsWorld::Impl::Resolve(const btCollisionObject& object, int child) const {
    switch (static_cast<ObjectKind>(object.getUserIndex())) {
    case ObjectKind::Collider:
        return static_cast<ColliderEntry*>(object.getUserPointer());
    case ObjectKind::Body: {
        const auto* body = static_cast<const BodyEntry*>(object.getUserPointer());
        // For a body with three solids, child 1 gives `solids[1]` and child -1 gives null. With a
        // single solid there is no doubt, so it is returned even without a child index.
        if (child >= 0 && static_cast<std::size_t>(child) < body->solids.size())
            return body->solids[child];
        return body->solids.size() == 1 ? body->solids.front() : nullptr;
    }
    case ObjectKind::None:
        break;
    }
    return nullptr;
}

// A solid cannot leave its compound alone: the whole body is unbuilt and flagged for a rebuild. A
// standalone object only leaves the world and is kept for AddStandalone to use again.
void PhysicsWorld::Impl::Detach(ColliderEntry& entry) {
    if (entry.childIndex >= 0 && entry.owner) Unbuild(*entry.owner);
    if (entry.standaloneInWorld) {
        world.removeCollisionObject(entry.standalone.get());
        entry.standaloneInWorld = false;
    }
}

// Expects the shape to be built and the object to be out of the world. SyncStructure sees to both,
// calling Detach and MakeBulletShape beforehand.
void PhysicsWorld::Impl::AddStandalone(ColliderEntry& entry) {
    if (!entry.standalone) {
        entry.standalone = std::make_unique<btCollisionObject>();
        entry.standalone->setUserIndex(static_cast<int>(ObjectKind::Collider));
        entry.standalone->setUserPointer(&entry);
    }
    btCollisionObject& object = *entry.standalone;
    object.setCollisionShape(entry.bulletShape.get());
    // An owned trigger moves with its body, so it is kinematic; anything without an owner is
    // static. The no-response flag lets Bullet find a trigger's contacts for the reports without
    // pushing anything.
    int flags =
        entry.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (entry.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    // A static collider counts as asleep: Bullet then leaves its pairs with sleeping bodies
    // alone (a fallen ragdoll on the floor costs nothing), and meets every awake one as before.
    object.forceActivationState(entry.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    object.setWorldTransform(entry.placement);
    object.setInterpolationWorldTransform(entry.placement);
    // An owned solid does not come here, since it lives in its body's compound, so whatever is not
    // a trigger is a static solid.
    const int objectGroup = entry.trigger
                                ? (entry.owner ? group::BodyTrigger : group::StaticTrigger)
                                : group::StaticSolid;
    world.addCollisionObject(&object, objectGroup, MaskOf(objectGroup));
    entry.standaloneInWorld = true;
}

// Undoes Rebuild and leaves the body empty until the next sync. Joints go first, because their
// constraints refer to this rigid body; SyncJoints makes them again once the body is back.
void PhysicsWorld::Impl::Unbuild(BodyEntry& body) {
    DetachJoints(body);
    if (body.inWorld) {
        world.removeRigidBody(body.rigid.get());
        body.inWorld = false;
    }
    // The compound refers to the colliders' shapes, which may be about to go.
    auto empty = std::make_unique<btCompoundShape>();
    // The body is pointed at the new shape before the assignment below frees the old one.
    body.rigid->setCollisionShape(empty.get());
    body.compound = std::move(empty);
    for (ColliderEntry* solid : body.solids)
        solid->childIndex = -1;
    body.solids.clear();
    body.needsRebuild = true;
}

// SyncStructure asks on each sync, so the flag keeps a bad mass from filling the log. Zero,
// negative, infinite and NaN masses all come out as 1.
float PhysicsWorld::Impl::SimulatedMass(BodyEntry& body) {
    const float mass = body.body->mass;
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    if (!body.massWarned) {
        body.massWarned = true;
        engine.GetLog().Error(
            "physics: {} has mass {}; a simulated body needs a positive mass, using 1",
            body.body->Describe(), mass);
    }
    return 1.0f;
}

// Takes the body out, builds its compound and mode afresh and puts it back, because its group and
// world gravity are settled as it is added. Runs after the collider pass of SyncStructure, whose
// owners, placements and shapes it reads.
void PhysicsWorld::Impl::Rebuild(BodyEntry& body) {
    DetachJoints(body);
    if (body.inWorld) {
        world.removeRigidBody(body.rigid.get());
        body.inWorld = false;
    }
    const SceneObject& object = body.body->Object();
    const btTransform objectPlacement = MakeTransform(object.Position(), object.Rotation());

    // The centre of mass: the solids' centres weighed by their volumes, in the object's frame.
    const btTransform toObject = objectPlacement.inverse();
    btVector3 weighted(0.0f, 0.0f, 0.0f);
    btScalar volume = 0.0f;
    for (auto& entry : colliders) {
        if (entry->owner != &body || entry->trigger || !entry->live) continue;
        // The small floor gives even a flat solid some weight, so the total is not zero and the
        // division below holds. Volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3.
        const btScalar v = std::max(Volume(entry->shape), 1e-9f);
        weighted += v * (toObject * entry->placement.getOrigin());
        volume += v;
    }
    body.centreOfMass.setIdentity();
    // Without solids the centre stays at the object's origin.
    if (volume > 0.0f) body.centreOfMass.setOrigin(weighted / volume);
    // An unturned object at x = 10 with its centre of mass at x = 3 puts the Bullet body at x =
    // 13. Children are then placed relative to the body: a solid at x = 14 gets a local x of 1.
    const btTransform placement = objectPlacement * body.centreOfMass;
    const btTransform toBody = placement.inverse();

    auto compound = std::make_unique<btCompoundShape>();
    for (ColliderEntry* solid : body.solids)
        solid->childIndex = -1;
    body.solids.clear();
    // Uses the same filter as the loop that found the centre. Child and list entry are added
    // together, which keeps child i equal to `solids[i]`, as Resolve and SyncPlacements rely on.
    for (auto& entry : colliders) {
        if (entry->owner != &body || entry->trigger || !entry->live) continue;
        entry->childIndex = static_cast<int>(body.solids.size());
        compound->addChildShape(toBody * entry->placement, entry->bulletShape.get());
        body.solids.push_back(entry.get());
    }
    btRigidBody& rigid = *body.rigid;
    rigid.setCollisionShape(compound.get());
    body.compound = std::move(compound);

    const RigidBody& settings = *body.body;
    const bool wasSimulated = body.simulated;
    body.simulated = settings.IsSimulated();
    // Bullet measures a kinematic body's motion between these two transforms. Setting both alike
    // keeps the rebuild itself from counting as movement.
    rigid.setWorldTransform(placement);
    rigid.setInterpolationWorldTransform(placement);
    body.lastPosition = object.Position();
    body.lastRotation = object.Rotation();
    const int flags = rigid.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                    btCollisionObject::CF_STATIC_OBJECT);
    if (body.simulated) {
        const float mass = SimulatedMass(body);
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (body.solids.empty()) {
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass); // a ball of radius 0.5
        } else {
            body.compound->calculateLocalInertia(mass, inertia);
        }
        rigid.setCollisionFlags(flags);
        rigid.setMassProps(mass, inertia);
        rigid.updateInertiaTensor();
        // Forced, because a body that was kinematic is in DISABLE_DEACTIVATION, which the plain
        // setter does not leave.
        rigid.forceActivationState(ACTIVE_TAG);
        rigid.setDeactivationTime(0.0f);
        // Set before the body is added, since adding gives it the world's gravity unless this flag
        // is on. The zero below clears what an earlier insertion may have left.
        if (settings.useGravity) {
            rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        } else {
            rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
        }
        // Continuous detection keeps fast simulated bodies from passing through static ones.
        btVector3 low, high;
        body.compound->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 size = high - low;
        // Half the thinnest side of the compound's bounds. A body of 1 by 0.2 by 1 gets 0.1: moves
        // longer than that in one step are swept with a ball of radius 0.08. Zero, for a body
        // without solids, turns this off.
        const float thinnest =
            body.solids.empty() ? 0.0f : 0.5f * std::min({size.x(), size.y(), size.z()});
        rigid.setCcdMotionThreshold(thinnest);
        rigid.setCcdSweptSphereRadius(0.8f * thinnest);
        body.appliedMass = mass;
    } else {
        rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means infinite mass to the solver, so contacts cannot push the body. Staying
        // awake lets it keep acting on what it touches.
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.updateInertiaTensor();
        rigid.forceActivationState(DISABLE_DEACTIVATION);
        rigid.setCcdMotionThreshold(0.0f);
        body.appliedMass = 0.0f;
    }
    // A body let go by its animation keeps the motion of its last kinematic step (Bullet
    // measured it from the pose's moves), so a falling figure goes on the way it was moving.
    if (wasSimulated && !body.simulated) {
        // The opposite change, from simulated to kinematic, drops the speed. Its transform places
        // the body from now on, and BodyVelocity would otherwise report the old fall until the
        // next step.
        rigid.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    body.appliedGravity = settings.useGravity;
    const int bodyGroup = body.simulated ? group::DynamicSolid : group::KinematicSolid;
    world.addRigidBody(&rigid, bodyGroup, MaskOf(bodyGroup));
    if (body.simulated && settings.useGravity) rigid.setGravity(world.getGravity());
    body.inWorld = true;
    body.needsRebuild = false;
    // The constraints dropped at the top must be made again for the new centre of mass.
    jointsDirty = true;
}

// Removes from the world before freeing, and clears both bodies so DetachJoints no longer matches
// this entry. The dirty mark lets the next sync decide whether the joint comes back.
void PhysicsWorld::Impl::RemoveConstraint(JointEntry& joint) {
    if (!joint.constraint) return;
    world.removeConstraint(joint.constraint.get());
    joint.constraint.reset();
    joint.own = joint.connected = nullptr;
    jointsDirty = true;
}

void PhysicsWorld::Impl::DetachJoints(const BodyEntry& body) {
    for (auto& joint : joints) {
        if (joint->own == &body || joint->connected == &body) RemoveConstraint(*joint);
    }
}

// A constraint can only be made between bodies that are in Bullet's world, so a body still waiting
// for its first Rebuild gives null here.
BodyEntry* PhysicsWorld::Impl::LiveEntryOf(const RigidBody* body) const {
    if (!body || !body->entry || !body->entry->live || !body->entry->inWorld) return nullptr;
    return body->entry;
}

// Brings each joint's constraint in line with its bodies as they are now. One whose two bodies are
// unchanged is kept; one whose bodies changed is removed and made again in the same pass.
void PhysicsWorld::Impl::SyncJoints() {
    jointsDirty = false;
    for (auto& entryOwned : joints) {
        JointEntry& entry = *entryOwned;
        Joint& joint = *entry.joint;
        BodyEntry* own = joint.IsBeingDestroyed() ? nullptr : LiveEntryOf(joint.OwnBody());
        BodyEntry* other = own ? LiveEntryOf(joint.JoinedBody()) : nullptr;
        const bool wanted = own && other && own != other && (own->simulated || other->simulated);
        if (entry.constraint && (!wanted || own != entry.own || other != entry.connected))
            RemoveConstraint(entry);
        if (!wanted || entry.constraint) continue;
        joint.TakeRestPose(); // when it had nothing to join as it was enabled
        MakeConstraint(entry, *own, *other);
    }
    // RemoveConstraint sets the flag during the loop. Each joint has been dealt with by now, so
    // leaving it set would only repeat the work.
    jointsDirty = false;
}

void PhysicsWorld::Impl::MakeConstraint(JointEntry& entry, BodyEntry& own, BodyEntry& other) {
    const Joint& joint = *entry.joint;
    const SceneObject& self = joint.Object();
    // The joint's frame in its object's frame: the anchor in world units, and axes around `axis`
    // (Bullet twists a cone about x and turns a hinge about z).
    const Vec3 anchor =
        glm::conjugate(self.Rotation()) * (self.TransformPoint(joint.anchor) - self.Position());
    const float length = glm::length(joint.axis);
    // A zero or non-finite axis falls back to x, so the frame below stays well defined.
    const Vec3 axis = length > 1e-6f && std::isfinite(length) ? joint.axis / length : Vec3(1, 0, 0);
    // The helper must not lie along the axis, or the cross product would vanish. For the axis (1,
    // 0, 0) the helper is y, which gives a side of (0, 0, 1) and a third of (0, -1, 0).
    const Vec3 reference = std::abs(axis.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 side = glm::normalize(glm::cross(axis, reference));
    const Vec3 third = glm::cross(axis, side);
    btMatrix3x3 basis;
    // setValue takes the matrix row by row, so each vector fills a column: the joint's axis
    // becomes the third column, z, for a hinge and the first, x, for a cone. Both orders are
    // right-handed.
    if (joint.kind == JointKind::Hinge) {
        basis.setValue(side.x, third.x, axis.x, side.y, third.y, axis.y, side.z, third.z, axis.z);
    } else {
        basis.setValue(axis.x, side.x, third.x, axis.y, side.y, third.y, axis.z, side.z, third.z);
    }
    const btTransform inObject(basis, ToBullet(anchor));
    // In the connected body, the frame sits where the rest pose put it, whatever the pose now.
    const btTransform rest(ToBullet(joint.RestRotation()), ToBullet(joint.RestPosition()));
    // Bullet measures frames from the centre of mass, not from the object's origin: in an unturned
    // object an anchor at x = 0 with the centre at x = 0.5 lies at -0.5.
    const btTransform frameOwn = own.centreOfMass.inverse() * inObject;
    const btTransform frameOther = other.centreOfMass.inverse() * rest * inObject;
    constexpr float Radians = 3.14159265f / 180.0f;
    // Bullet tests a limit at the start of a step, so a fast limb passes it by up to one step's
    // turn; a high bias takes that back in the next step instead of over several.
    constexpr float LimitBias = 0.3f;
    if (joint.kind == JointKind::Hinge) {
        auto hinge = std::make_unique<btHingeConstraint>(*own.rigid, *other.rigid, frameOwn,
                                                         frameOther, false);
        hinge->setLimit(joint.lowerAngle * Radians, joint.upperAngle * Radians, 0.9f, LimitBias);
        entry.constraint = std::move(hinge);
    } else {
        auto cone =
            std::make_unique<btConeTwistConstraint>(*own.rigid, *other.rigid, frameOwn, frameOther);
        // Both swing spans get the same angle, which makes the cone round. A limit of 45 degrees
        // is passed as about 0.785 radians.
        cone->setLimit(joint.swingLimit * Radians, joint.swingLimit * Radians,
                       joint.twistLimit * Radians, 0.8f, LimitBias, 0.5f);
        entry.constraint = std::move(cone);
    }
    world.addConstraint(entry.constraint.get(), true); // joined parts do not collide
    entry.own = &own;
    entry.connected = &other;
    // A sleeping body would not answer to the new constraint until something else woke it.
    own.rigid->activate(true);
    other.rigid->activate(true);
}

void PhysicsWorld::Impl::ForgetPairsOf(const ColliderEntry& entry) {
    // Without the memory of its old pairs, a collider that is still overlapping something is
    // reported as entering it again.
    std::erase_if(touching, [&](const physics_internal::PairKey& key) {
        return key.low == entry.id || key.high == entry.id;
    });
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Impl::SyncStructure() {
    // Passes run in a fixed order. Bodies settle first whether they are live, which FindOwner
    // reads; colliders then find their owners and shapes; flagged bodies are rebuilt from those;
    // joints come last, since they need both bodies in the world.
    if (engine.ActivityVersion() != ownerActivityVersion) {
        ownerActivityVersion = engine.ActivityVersion();
        ++ownerEpoch; // perhaps a new parent
    }
    for (auto& body : bodies) {
        const RigidBody& settings = *body->body;
        const bool live = !settings.IsBeingDestroyed();
        // Also true at a new body's first sync, where it goes from not live to live.
        if (live != body->live) ++ownerEpoch;
        body->live = live;
        if (!body->live) {
            if (body->inWorld) Unbuild(*body);
            continue;
        }
        // Settings are compared with what was last applied, so game code can write the fields
        // directly. Mass matters only while simulated; a kinematic body has an applied mass of 0.
        if (settings.IsSimulated() != body->simulated ||
            settings.useGravity != body->appliedGravity ||
            (body->simulated && SimulatedMass(*body) != body->appliedMass)) {
            body->needsRebuild = true;
        }
        // The applied values start at -1, outside the clamped range, so the first sync sets the
        // damping.
        const float drag = std::clamp(settings.drag, 0.0f, 1.0f);
        const float angularDrag = std::clamp(settings.angularDrag, 0.0f, 1.0f);
        if (drag != body->appliedDrag || angularDrag != body->appliedAngularDrag) {
            body->rigid->setDamping(drag, angularDrag);
            body->appliedDrag = drag;
            body->appliedAngularDrag = angularDrag;
        }
        if (settings.sleepSpeed != body->rigid->getLinearSleepingThreshold() ||
            settings.sleepTurning != body->rigid->getAngularSleepingThreshold()) {
            body->rigid->setSleepingThresholds(std::max(settings.sleepSpeed, 0.0f),
                                               std::max(settings.sleepTurning, 0.0f));
        }
    }
    for (auto& entryOwned : colliders) {
        ColliderEntry& entry = *entryOwned;
        const Collider& collider = *entry.collider;
        const bool live = !collider.IsBeingDestroyed();
        // Climbing the parents is done once per epoch. In between, the remembered owner is used.
        if (live && entry.ownerFoundAt != ownerEpoch) {
            entry.foundOwner = FindOwner(collider.Object());
            entry.ownerFoundAt = ownerEpoch;
        }
        BodyEntry* owner = live ? entry.foundOwner : nullptr;
        if (live) {
            // Placed at each sync even if nothing else changed, because SyncPlacements, the sweep
            // and the queries all read the result.
            entry.shape = physics_internal::PlaceShape(collider);
            entry.placement = MakeTransform(entry.shape.center, entry.shape.rotation);
        }
        // Compared with the dimensions the Bullet shape was made for, not with the last sync's, so
        // a slow change of scale adds up until it passes the tolerance.
        const bool shapeChanged =
            live && (!entry.bulletShape || !SameDimensions(entry.shape, entry.builtFrom));
        const bool roleChanged =
            live != entry.live || owner != entry.owner || collider.isTrigger != entry.trigger;
        if (!entry.dirty && !shapeChanged && !roleChanged) continue;
        // Comes before the fields change: it needs the old owner to unbuild, and the old shape
        // must be out of Bullet's hands before it is replaced below.
        Detach(entry);
        if (roleChanged) {
            ForgetPairsOf(entry);
            // A move made in the old role is not swept in the new one.
            entry.hasSweepFrom = false;
        }
        entry.live = live;
        if (owner != entry.owner) {
            if (entry.owner) --entry.owner->ownedColliders;
            if (owner) ++owner->ownedColliders;
        }
        entry.owner = owner;
        entry.trigger = collider.isTrigger;
        entry.dirty = false;
        // A collider being destroyed stays out of Bullet, keeping only its record until it
        // unregisters.
        if (!live) continue;
        if (shapeChanged) {
            entry.bulletShape = MakeBulletShape(entry.shape);
            entry.builtFrom = entry.shape;
        }
        if (owner && !entry.trigger) {
            owner->needsRebuild = true; // joins the body's compound
        } else {
            AddStandalone(entry);
        }
    }
    // Waits until all colliders are done, so a body with five changed solids is rebuilt once.
    for (auto& body : bodies) {
        if (body->live && body->needsRebuild) Rebuild(*body);
    }
    if (jointsDirty) SyncJoints();
}

// Hands the objects' current transforms to Bullet. The last placement is the one this sync or
// WriteBack stored, so a difference on a simulated body means that something else moved its
// object.
void PhysicsWorld::Impl::SyncPlacements() {
    for (auto& bodyOwned : bodies) {
        BodyEntry& body = *bodyOwned;
        if (!body.inWorld) continue;
        const auto [position, rotation, scale] =
            physics_internal::PlaceInWorld(body.body->Object());
        btRigidBody& rigid = *body.rigid;
        if (!body.simulated) {
            // Bullet derives the kinematic velocity from the last step's placement to this one.
            rigid.setWorldTransform(MakeTransform(position, rotation) * body.centreOfMass);
            body.lastPosition = position;
            body.lastRotation = rotation;
        } else if (!SamePlacement(position, rotation, body.lastPosition, body.lastRotation)) {
            // Game code moved a simulated body: it jumps there, keeping its velocity.
            const btTransform placement = MakeTransform(position, rotation) * body.centreOfMass;
            rigid.setWorldTransform(placement);
            rigid.setInterpolationWorldTransform(placement);
            rigid.activate(true);
            body.lastPosition = position;
            body.lastRotation = rotation;
        }
        // A solid on a child object can move relative to its body. The `false` below puts off the
        // bounds, which are worked out once after all children are placed.
        const btTransform toBody = rigid.getWorldTransform().inverse();
        bool childMoved = false;
        for (std::size_t i = 0; i < body.solids.size(); ++i) {
            const btTransform local = toBody * body.solids[i]->placement;
            if (SameTransform(local, body.compound->getChildTransform(static_cast<int>(i))))
                continue;
            body.compound->updateChildTransform(static_cast<int>(i), local, false);
            childMoved = true;
        }
        if (childMoved) body.compound->recalculateLocalAabb();
    }
    for (auto& entry : colliders) {
        if (entry->standaloneInWorld) entry->standalone->setWorldTransform(entry->placement);
    }
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::Impl::ApplyPendingMotion() {
    for (auto& body : bodies) {
        RigidBody& settings = *body->body;
        // A body outside the world keeps its requests for a later step.
        if (!body->inWorld) continue;
        if (body->simulated) {
            btRigidBody& rigid = *body->rigid;
            // Velocity goes in before the impulse, which adds to it: a velocity of (1, 0, 0) and
            // an impulse of (4, 0, 0) on a mass of 2 give (3, 0, 0).
            if (settings.pendingVelocity)
                rigid.setLinearVelocity(ToBullet(*settings.pendingVelocity));
            if (settings.pendingAngularVelocity)
                rigid.setAngularVelocity(ToBullet(*settings.pendingAngularVelocity));
            if (settings.pendingImpulse != Vec3(0.0f))
                rigid.applyCentralImpulse(ToBullet(settings.pendingImpulse));
            if (settings.pendingVelocity || settings.pendingAngularVelocity ||
                settings.pendingImpulse != Vec3(0.0f)) {
                rigid.activate(true);
            }
        }
        // A kinematic body takes no pushes: what was asked while it stayed kinematic is dropped.
        settings.pendingVelocity.reset();
        settings.pendingAngularVelocity.reset();
        settings.pendingImpulse = Vec3(0.0f);
    }
}

// Finds triggers that a kinematic body would jump over between two steps. Each of its colliders is
// swept from its placement at the end of the last step to the one now, and the pairs found wait in
// `swept` for CollectEnteredPairs.
void PhysicsWorld::Impl::SweepKinematicMoves() {
    swept.clear();
    bool boundsFresh = false;
    for (auto& entryOwned : colliders) {
        ColliderEntry& entry = *entryOwned;
        const BodyEntry* owner = entry.owner;
        if (!entry.live || !owner || !owner->inWorld || owner->simulated || !entry.hasSweepFrom)
            continue;
        if (!owner->body->sweepMoves || owner->body->skipNextSweep) continue;
        // Only the distance between centres counts, so a pure turn is not swept. A shape of
        // thickness 0.4 is swept for moves above 0.2 and up to 10.
        const float moved = (entry.placement.getOrigin() - entry.sweepFrom.getOrigin()).length();
        // A move shorter than half the shape's thickness leaves no gap between its two places.
        if (moved <= std::max(0.5f * entry.shape.Thickness(), 1e-4f) || moved > LongestSweptMove)
            continue;
        // SyncPlacements moved objects without refreshing their broadphase bounds, which the sweep
        // searches. That is done once, and only if some collider needs sweeping.
        if (!boundsFresh) {
            world.updateAabbs();
            boundsFresh = true;
        }
        SweepHits hits(*owner);
        const int sweepGroup = entry.trigger ? group::BodyTrigger : group::KinematicSolid;
        hits.m_collisionFilterGroup = sweepGroup;
        hits.m_collisionFilterMask = MaskOf(sweepGroup);
        world.convexSweepTest(entry.bulletShape.get(), entry.sweepFrom, entry.placement, hits);
        for (const auto& [object, child] : hits.hits) {
            ColliderEntry* other = Resolve(*object, child);
            if (!other || other == &entry || !other->live) continue;
            // Solids met along the way are dropped: a sweep reports triggers and does not stop the
            // move.
            if (Classify(entry, *other) == PairKind::Trigger) swept.emplace_back(&entry, other);
        }
    }
}

void PhysicsWorld::Impl::WriteBack() {
    std::vector<std::pair<int, BodyEntry*>> moving;
    for (auto& body : bodies) {
        // Sleeping bodies are left out, so their objects' transforms are not written at all.
        if (body->inWorld && body->simulated && body->rigid->isActive()) {
            moving.emplace_back(Depth(body->body->Object()), body.get());
        }
    }
    // Parents first, so that a child body's world placement is the last word on it.
    std::stable_sort(moving.begin(), moving.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, body] : moving) {
        // Takes back the offset from Rebuild: a body at x = 13 with its centre of mass at x = 3
        // puts an unturned object at x = 10.
        const btTransform placement =
            body->rigid->getWorldTransform() * body->centreOfMass.inverse();
        SceneObject& object = body->body->Object();
        object.SetPositionAndRotation(FromBullet(placement.getOrigin()),
                                      FromBullet(placement.getRotation()));
        // Read back from the object, so any rounding in storing the transform is not taken for a
        // move by game code at the next sync.
        body->lastPosition = object.Position();
        body->lastRotation = object.Rotation();
    }
}

void PhysicsWorld::Impl::CollectEnteredPairs() {
    // Builds the set of pairs touching now and compares it with the last step's; only pairs new to
    // it become events, so a resting contact is reported once.
    touchingNow.clear();
    events.clear();
    const auto enter = [&](ColliderEntry& a, ColliderEntry& b, bool trigger) {
        events.push_back(Event{trigger, Ref<Collider>(*a.collider), Ref<Collider>(*b.collider)});
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold.getNumContacts();
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            // For a compound the point's index names the child, which is how a contact on a body
            // leads to the one solid that was hit.
            ColliderEntry* a = Resolve(*manifold.getBody0(), point.m_index0);
            ColliderEntry* b = Resolve(*manifold.getBody1(), point.m_index1);
            if (!a || !b || a == b || !a->live || !b->live) continue;
            const PairKind kind = Classify(*a, *b);
            if (kind == PairKind::None) continue;
            // Bullet keeps points across a small gap, and the distance is negative when shapes
            // overlap. A gap of 0.005 counts as touching for two solids but not for a trigger.
            const btScalar reach =
                kind == PairKind::Trigger ? TriggerOverlapDistance : SolidTouchDistance;
            if (point.getDistance() > reach) continue;
            const auto key = MakePairKey(*a, *b);
            // A pair often has several contact points; the insert succeeds only for the first, so
            // one event comes of them.
            if (touchingNow.insert(key).second && !touching.contains(key)) {
                enter(*a, *b, kind == PairKind::Trigger);
            }
        }
    }
    // Triggers passed through between two steps: entered and left again within the step, so
    // they are reported but not kept as touching.
    std::vector<physics_internal::PairKey> sweptReported;
    for (const auto& [a, b] : swept) {
        const auto key = MakePairKey(*a, *b);
        if (touching.contains(key) || touchingNow.contains(key)) continue;
        if (std::find(sweptReported.begin(), sweptReported.end(), key) != sweptReported.end())
            continue;
        sweptReported.push_back(key);
        enter(*a, *b, true);
    }
    touching.swap(touchingNow);
}

// Prepares the next sweep. The skip flag is cleared here, so it spares a body exactly one step's
// sweep.
void PhysicsWorld::Impl::RecordSweepOrigins() {
    for (auto& entry : colliders) {
        entry->sweepFrom = entry->placement;
        entry->hasSweepFrom = entry->live;
    }
    for (auto& body : bodies)
        body->body->skipNextSweep = false;
}

void PhysicsWorld::Impl::DeliverEvents() {
    // Each event is checked before its hooks and again before the second side is told, since the
    // first side's hook may have disabled or destroyed either collider.
    for (const Event& event : events) {
        Collider* a = event.a.Get();
        Collider* b = event.b.Get();
        if (!TakesPart(a) || !TakesPart(b)) continue;
        if (event.trigger) {
            // A trigger is heard on each collider's own object only, not on the body's object
            // above it, and passes the other collider itself.
            Notify(a->Object(), [&](Behaviour& x) { x.WhenTriggerEntered(*b); });
            if (!TakesPart(a) || !TakesPart(b)) continue;
            Notify(b->Object(), [&](Behaviour& x) { x.WhenTriggerEntered(*a); });
            continue;
        }
        // A collision goes to each collider's object and, when its body sits higher up, to the
        // body's object too; both hear of the other side's body object (or collider object).
        const auto tell = [](Collider& self, Collider& other) {
            SceneObject& otherObject = other.ReportedObject();
            SceneObject& bodyObject = self.ReportedObject();
            Notify(self.Object(), [&](Behaviour& x) { x.WhenCollided(otherObject); });
            // When the body sits on the collider's own object, the first call has already told it.
            if (&bodyObject != &self.Object()) {
                Notify(bodyObject, [&](Behaviour& x) { x.WhenCollided(otherObject); });
            }
        };
        tell(*a, *b);
        if (!TakesPart(a) || !TakesPart(b)) continue;
        tell(*b, *a);
    }
    events.clear();
}

// ---------------------------------------------------------------- motion asked by game code

namespace {

// True when the Bullet body already matches the settings. If a rebuild or a change of mode is due,
// requests are stored on the RigidBody instead and ApplyPendingMotion delivers them after the
// sync.
bool TakesMotionNow(const RigidBody& body, const BodyEntry* entry) {
    return entry && entry->inWorld && entry->simulated && !entry->needsRebuild &&
           body.IsSimulated();
}

} // namespace

void PhysicsWorld::AddBodyImpulse(RigidBody& body, const Vec3& impulse) {
    if (TakesMotionNow(body, body.entry)) {
        body.entry->rigid->activate(true);
        body.entry->rigid->applyCentralImpulse(ToBullet(impulse));
        return;
    }
    // Stored impulses add up: two of (1, 0, 0) arrive as one of (2, 0, 0).
    body.pendingImpulse += impulse;
}

void PhysicsWorld::SetBodyVelocity(RigidBody& body, const Vec3& velocity) {
    if (TakesMotionNow(body, body.entry)) {
        body.entry->rigid->activate(true);
        body.entry->rigid->setLinearVelocity(ToBullet(velocity));
        return;
    }
    body.pendingVelocity = velocity;
    // A new velocity replaces what earlier impulses would have brought, just as it does when
    // applied at once. Impulses asked for afterwards still add to it.
    body.pendingImpulse = Vec3(0.0f);
}

void PhysicsWorld::SetBodyAngularVelocity(RigidBody& body, const Vec3& velocity) {
    if (TakesMotionNow(body, body.entry)) {
        body.entry->rigid->activate(true);
        body.entry->rigid->setAngularVelocity(ToBullet(velocity));
        return;
    }
    body.pendingAngularVelocity = velocity;
}

// Answers from Bullet when its body matches the settings, and otherwise foretells what the next
// step will start from, so a value just set can be read back before it is applied.
Vec3 PhysicsWorld::BodyVelocity(const RigidBody& body) const {
    const BodyEntry* entry = body.entry;
    if (TakesMotionNow(body, entry)) return FromBullet(entry->rigid->getLinearVelocity());
    if (entry && entry->inWorld && !entry->simulated && !body.IsSimulated()) {
        return FromBullet(entry->rigid->getLinearVelocity()); // a kinematic body's last move
    }
    // The same fallback as SimulatedMass, without the log entry. A stored velocity of (1, 0, 0)
    // and impulse of (4, 0, 0) at mass 2 read as (3, 0, 0).
    const float mass = std::isfinite(body.mass) && body.mass > 0.0f ? body.mass : 1.0f;
    Vec3 velocity = body.pendingVelocity.value_or(Vec3(0.0f));
    if (body.IsSimulated()) velocity += body.pendingImpulse / mass;
    return velocity;
}

Vec3 PhysicsWorld::BodyAngularVelocity(const RigidBody& body) const {
    const BodyEntry* entry = body.entry;
    // A stored request takes precedence over Bullet's value, and a body whose mode is about to
    // change does not report the old mode's turning.
    if (entry && entry->inWorld && entry->simulated == body.IsSimulated() &&
        !body.pendingAngularVelocity) {
        return FromBullet(entry->rigid->getAngularVelocity());
    }
    return body.pendingAngularVelocity.value_or(Vec3(0.0f));
}

// A kinematic body is not reported as sleeping, nor is one outside the world.
bool PhysicsWorld::BodySleeping(const RigidBody& body) const {
    const BodyEntry* entry = body.entry;
    return entry && entry->inWorld && entry->simulated && !entry->rigid->isActive();
}

void PhysicsWorld::WakeBody(RigidBody& body) {
    // On a kinematic body this changes no state, since Bullet's setter does not leave
    // DISABLE_DEACTIVATION.
    if (body.entry && body.entry->inWorld) body.entry->rigid->activate(true);
}

} // namespace engine
