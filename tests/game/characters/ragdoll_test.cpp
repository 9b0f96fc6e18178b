// The shipped characters as ragdolls: a tap's ray finds the bone it passes through and the throw
// flies at that bone (a head tap reaching the head-hit branch), a hostage killed lies as a fallen,
// resting ragdoll with the death look, and the player's character struck down falls back behind
// the frozen second-chance window and stands again, animated, after a rescue.
#include "engine/anim/animation_controller.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/time/routine.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game::testing {
namespace {

using engine::Vec3;

/// Looks at the scene at the end of every frame, just before the frame's destruction pass.
struct EndOfFrameWatch final : engine::Behaviour {
    // Stays empty until a test assigns it, and frames that end before then are skipped.
    std::function<void()> look;
    // Loops without end, so it runs only once a test passes it to StartRoutine and has no result
    // to wait for.
    engine::Routine Watch() {
        for (;;) {
            co_await engine::EndOfFrame{};
            // Calling an empty std::function throws, hence the check on each pass.
            if (look) look();
        }
    }
};

/// The arena with the shipped templates and a floor.
struct ShippedArena : Arena {
    ShippedArena() : Arena(TAPSTRIKE_CONTENT_DIR, "KnifeWeapon") {
        engine::SceneObject& floor = engine.CreateObject("Floor");
        // The box is one unit thick and centred half a unit down, so its top lies at -0.5 + 1.0 /
        // 2 = 0, the height at which the tests place their characters. Moving the floor would also
        // shift the height limits checked for the fallen bodies.
        floor.SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddBehaviour<engine::BoxCollider>().size = {400.0f, 1.0f, 400.0f};
    }
    // Places a copy of a shipped template by its name. The yaw is in degrees: the player stands at
    // yaw 0 looking along positive z, and yaw 180 turns an enemy or hostage ahead of it to face
    // back.
    engine::SceneObject& Copy(const char* name, const Vec3& at, float yawDegrees) {
        engine::SceneObject* copy = content.CreateCopy(name);
        EXPECT_NE(copy, nullptr) << name;
        copy->SetPositionAndRotation(at, engine::EulerDegrees({0.0f, yawDegrees, 0.0f}));
        return *copy;
    }
};

// Collects the bodies that make up the ragdoll: those with a joint, plus the torso "Body", which
// is picked by name because it is the root that the others hang from. Other rigid bodies below the
// character are left out. Nine jointed parts and the torso make the ten that the tests count on.
std::vector<engine::RigidBody*> Parts(const engine::SceneObject& character) {
    std::vector<engine::RigidBody*> parts;
    for (engine::RigidBody* body : character.FindBehavioursInChildren<engine::RigidBody>(true)) {
        if (body->Object().FindBehaviour<engine::Joint>() || body->Object().Name() == "Body")
            parts.push_back(body);
    }
    return parts;
}

TEST(Ragdolls, EveryCharacterHasTenJointedBodyPartsThatFollowItsAnimation) {
    ShippedArena arena;
    engine::SceneObject& enemy = arena.Copy("Enemy", {-3.0f, 0.0f, 8.0f}, 180.0f);
    engine::SceneObject& hostage = arena.Copy("Hostage", {-5.0f, 0.0f, 8.0f}, 180.0f);
    engine::SceneObject& player = arena.Copy("Player", {0.0f, 0.0f, 0.0f}, 0.0f);
    arena.Start();
    arena.Frames(20);
    for (const engine::SceneObject* character : {&enemy, &hostage, &player}) {
        SCOPED_TRACE(character->Name());
        const auto parts = Parts(*character);
        EXPECT_EQ(parts.size(), 10u);
        for (const engine::RigidBody* part : parts) {
            EXPECT_TRUE(part->IsDrivenByAnimation()) << part->Object().Name();
            // The joint check is conditional because the torso gets into the list by its name and
            // need not carry a joint.
            if (const auto* joint = part->Object().FindBehaviour<engine::Joint>()) {
                EXPECT_NE(joint->JoinedBody(), nullptr);
                EXPECT_FALSE(joint->IsActive()) << "two animated parts need no joint";
            }
        }
    }
    // This count covers the whole physics world, so it holds for all three characters at once.
    EXPECT_EQ(arena.engine.Module<engine::PhysicsWorld>().ActiveJointCount(), 0u);
    const Enemy& e = *enemy.FindBehaviour<Enemy>();
    EXPECT_EQ(e.mainCollider->Object().Name(), "Body") << "the torso is the watched body";
    EXPECT_NE(enemy.FindChild("Model/Body/Head")->FindBehaviour<DeathBlow>(), nullptr)
        << "the vital spot sits on the head bone";
}

// Each case finds the bone with a physics ray, throws at what the ray struck, and then checks two
// things: the target the weapon was given, and the object it ended up attached to. The second
// needs a watch, because the enemy and its bones may be destroyed soon after the hit.
TEST(Ragdolls, ATapFindsTheBoneItPassesThroughAndTheThrowFliesAtThatBone) {
    struct Case {
        const char* bone; // path under the enemy
        // Given in the bone's own space and turned into a world point by TransformPoint, so it
        // follows the animated pose. For the shin, {0, -0.2, 0} aims 0.2 down the bone from its
        // origin rather than at the joint itself.
        Vec3 aimOffset;   // from the bone's origin
        bool headshot;    // the weapon's contact takes the head-hit branch
    };
    // Of the four, the head alone expects the head-hit branch. The torso, a forearm and a shin
    // show that neither a body hit nor a limb hit is taken for one.
    const Case cases[] = {
        {"Model/Body/Head", {0.0f, 0.0f, 0.0f}, true},
        {"Model/Body", {0.0f, 0.3f, 0.0f}, false},
        {"Model/Body/LeftArm/LeftForearm", {0.0f, -0.12f, 0.0f}, false},
        {"Model/RightLeg/RightShin", {0.0f, -0.2f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        // A new arena for each case, since the throw kills the enemy and uses up the weapon in the
        // hand.
        ShippedArena arena;
        engine::SceneObject& enemy = arena.Copy("Enemy", {-2.0f, 0.0f, 9.0f}, 180.0f);
        arena.Start();
        arena.Frames(2); // a weapon in the hand
        engine::SceneObject& bone = *enemy.FindChild(c.bone);
        const Vec3 from{0.5f, 2.5f, -3.0f};
        // Taken after the frames above have run, so the ray is aimed at the posed bone and not at
        // the pose the template was authored in.
        const Vec3 aim = bone.TransformPoint(c.aimOffset);
        const auto hit = arena.engine.Module<engine::PhysicsWorld>().RayCast(
            engine::Ray{from, glm::normalize(aim - from)});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object, &bone) << "struck: " << hit->object->Describe();

        const engine::Ref<WeaponLogic> weapon = arena.player->weaponInHands;
        ASSERT_TRUE(weapon.IsAlive());
        arena.player->ThrowWeaponSpecific(hit->object, hit->point); // as the level's tap does
        EXPECT_EQ(weapon->specificTarget.Get(), &bone);
        const std::string boneName = bone.Name(); // the bone goes with the enemy

        std::string stuckIn;
        bool onDeathBlow = false;
        auto& watch = arena.engine.CreateObject("Watch").AddBehaviour<EndOfFrameWatch>();
        // Records the first parent the weapon is seen with and ignores later ones. Any parent
        // counts, so the throw must have taken the weapon out of the hand before the first look,
        // or the hand's name would be recorded. The weapon is read through its Ref because it can
        // be gone by then.
        watch.look = [&] {
            const WeaponLogic* w = weapon.Get();
            if (!w || !w->Object().Parent() || !stuckIn.empty()) return;
            stuckIn = w->Object().Parent()->Name();
            onDeathBlow = w->Object().Parent()->FindBehaviour<DeathBlow>() != nullptr;
        };
        watch.StartRoutine(watch.Watch());
        const engine::Ref<Enemy> e(*enemy.FindBehaviour<Enemy>()); // it goes with its death
        // Whether the enemy still exists is asked first: the short circuit keeps a destroyed
        // enemy's alive flag from being read. The limit of 1.0 makes a throw that misses fail
        // here.
        ASSERT_TRUE(arena.RunUntil([&] { return !e.IsAlive() || !e->alive; }, 1.0));
        // One more frame gives the watch another end-of-frame look before its findings are read.
        arena.Frames(1);
        EXPECT_EQ(stuckIn, boneName) << "the weapon sticks in the bone it flew at";
        EXPECT_EQ(onDeathBlow, c.headshot);
    }
}

// Follows a hostage from its animated stance through the fatal hit to a body at rest, then checks
// that the rest lasts.
TEST(Ragdolls, AHostagesFatalHitLeavesAFallenRestingRagdollWithTheDeathLook) {
    ShippedArena arena;
    arena.secondChance.emplace(arena.engine);
    engine::SceneObject& object = arena.Copy("Hostage", {-4.0f, 0.0f, 8.0f}, 180.0f);
    Hostage& hostage = *object.FindBehaviour<Hostage>();
    arena.Start();
    arena.Frames(30); // it stands, animated
    engine::SceneObject& head = *object.FindChild("Model/Body/Head");
    const float standingHead = head.Position().y;

    hostage.GetDamageAndCheckAlive(40.0f, nullptr, false, Vec3(0.0f));
    // The rescue is turned down at once, so the hostage dies for good and no frame passes in
    // between.
    arena.secondChance->Decline();
    EXPECT_FALSE(hostage.anim->IsEnabled());
    arena.Frames(60 * 8); // it flies back, lands, folds and settles

    // Ten parts make nine joints, as the torso is the root and hangs from nothing.
    EXPECT_EQ(arena.engine.Module<engine::PhysicsWorld>().ActiveJointCount(), 9u);
    for (const engine::RigidBody* part : Parts(object)) {
        SCOPED_TRACE(part->Object().Name());
        EXPECT_TRUE(part->IsSimulated());
        EXPECT_TRUE(part->IsSleeping()) << "at rest, not jittering";
        // With the floor's top at 0, each part's origin must end between -0.1 and 0.6, which
        // rejects both a body propped upright and one sunk into the floor.
        EXPECT_LT(part->Object().Position().y, 0.6f) << "lying on the floor";
        EXPECT_GT(part->Object().Position().y, -0.1f) << "not in it";
    }
    EXPECT_LT(head.Position().y, standingHead - 1.0f);
    EXPECT_GT(glm::distance(object.Position(), head.Position()), 1.0f)
        << "pushed back from where it stood";
    for (const auto& renderer : hostage.meshes)
        EXPECT_EQ(renderer->Materials().front().Name(), "DeadBody");
    // Remembers where each part came to rest, in the order Parts returns them. The loop below
    // walks the same order with its index, so the two lists must be gathered in the same way.
    const std::vector<Vec3> settled = [&] {
        std::vector<Vec3> at;
        for (const engine::RigidBody* part : Parts(object))
            at.push_back(part->Object().Position());
        return at;
    }();
    arena.Frames(60);
    std::size_t i = 0;
    // Exact equality is intended: a sleeping body is not moved by the simulation, so even a tiny
    // drift means that something woke it.
    for (const engine::RigidBody* part : Parts(object))
        EXPECT_EQ(part->Object().Position(), settled[i++]) << part->Object().Name();
}

// Runs the same fatal hit twice, once rescued and once declined. Both passes share the checks on
// the frozen window, and only the outcome differs.
TEST(Ragdolls, ThePlayerStruckDownFallsBackBehindTheFrozenWindowAndStandsAgainAfterARescue) {
    for (const bool rescued : {true, false}) {
        SCOPED_TRACE(rescued ? "rescued" : "declined");
        ShippedArena arena;
        arena.secondChance.emplace(arena.engine);
        engine::SceneObject& object = arena.Copy("Player", {0.0f, 0.0f, 0.0f}, 0.0f);
        Player& player = *object.FindBehaviour<Player>();
        arena.level.player = &player;
        // The crate is the control for the frozen game: a loose body in mid-air would drop as soon
        // as ordinary physics ran. It must hang still while the player's ragdoll falls, which
        // shows that only the struck character keeps moving.
        engine::SceneObject& crate = arena.engine.CreateObject("Crate"); // loose, in mid-air
        crate.SetPosition({4.0f, 3.0f, 4.0f});
        crate.AddBehaviour<engine::RigidBody>();
        crate.AddBehaviour<engine::BoxCollider>();
        arena.Start();
        arena.Frames(30);
        engine::SceneObject& torso = *object.FindChild("Model/Body");
        engine::SceneObject& head = *object.FindChild("Model/Body/Head");
        // The rest pose is recorded before the hit, because after it the bones belong to the
        // ragdoll. The torso is kept in local space and the head in world space, so the later
        // comparison covers both the pose and the place where the character stands.
        const Vec3 torsoRest = torso.LocalPosition();
        const Vec3 headRest = head.Position();
        const Vec3 crateBefore = crate.Position();

        player.GetDamageAndCheckAlive(1000.0f, nullptr, false, Vec3(0.0f));
        // Checked before any frame runs, so the hit itself must stop the time scale.
        EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 0.0f);
        EXPECT_TRUE(player.IsDown());
        arena.Frames(60 * 3); // the window stays open for three seconds of real time
        EXPECT_EQ(crate.Position(), crateBefore) << "the game itself stands still";
        EXPECT_LT(head.Position().y, headRest.y - 0.8f) << "fallen";
        EXPECT_LT(head.Position().z, headRest.z) << "back, away from the enemies ahead";

        if (rescued) {
            arena.secondChance->Rescue();
            // The animation gets three frames to take the bones back before the pose is compared.
            arena.Frames(3);
            EXPECT_FALSE(player.IsDown());
            EXPECT_TRUE(player.alive);
            EXPECT_TRUE(player.anim->IsEnabled());
            // The animation need not be at the same moment as when the rest pose was recorded, so
            // small distances are allowed here, unlike the exact comparison for the crate.
            EXPECT_LT(glm::distance(torso.LocalPosition(), torsoRest), 0.05f);
            EXPECT_LT(glm::distance(head.Position(), headRest), 0.1f) << "standing again";
            for (const engine::RigidBody* part : Parts(object)) {
                EXPECT_FALSE(part->IsSimulated()) << part->Object().Name();
                EXPECT_FALSE(part->Object().FindBehaviour<engine::Collider>()->IsEnabled())
                    << "standing, the parts are out of the weapons' way";
            }
            EXPECT_EQ(arena.engine.Module<engine::PhysicsWorld>().ActiveJointCount(), 0u);
        } else {
            arena.secondChance->Decline();
            arena.Frames(60);
            EXPECT_FALSE(player.alive);
            EXPECT_TRUE(player.IsDown());
            // Exactly one loss: neither the fall nor the frames after the refusal may report a
            // second one.
            EXPECT_EQ(arena.level.losses, 1);
            EXPECT_LT(head.Position().y, headRest.y - 0.8f) << "it stays down";
        }
    }
}

} // namespace
} // namespace game::testing
