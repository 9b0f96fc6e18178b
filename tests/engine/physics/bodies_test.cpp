// Rigid bodies: impulses, the kinematic switch, animation driving and placement write-back.
#include "physics_fixture.h"

namespace engine::testing {
namespace {

using Bodies = PhysicsTest;

// Compares each axis separately, so a failure shows which one is off.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ImpulseCase {
    float mass;
    Vec3 impulse;
    int stepsBefore; // 0: the body has not been through a step yet
};

// Starting from (1, 0, 0), an impulse of 4 on 2 kg adds 2 and gives 3 along x; (-500, 700, 0) on
// 10 kg gives (-49, 70, 0).
TEST_F(Bodies, ImpulseChangesVelocityByImpulseOverMass) {
    const ImpulseCase cases[] = {
        {2.0f, {4, 0, 0}, 0},
        {0.5f, {0, 1, -1}, 0},
        {2.0f, {4, 0, 0}, 3},
        {10.0f, {-500, 700, 0}, 3},
    };
    for (const ImpulseCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mass " << c.mass << ", steps before " << c.stepsBefore);
        SceneObject& crate = Make("Crate", {0, 0, 0});
        RigidBody& body = AddBody(crate, false, c.mass);
        body.useGravity = false;
        AddBox(crate, Vec3(1));
        Steps(c.stepsBefore);
        // Set after the earlier steps, so each case starts from a known velocity.
        body.SetVelocity({1, 0, 0});
        body.AddImpulse(c.impulse);
        const Vec3 expected = Vec3(1, 0, 0) + c.impulse / c.mass;
        ExpectNear(body.Velocity(), expected);
        const Vec3 start = crate.Position();
        Steps(5);
        ExpectNear(body.Velocity(), expected, 1e-3f);
        ExpectNear(crate.Position(), start + expected * (5 * Step), 1e-3f);
        crate.Destroy();
        // A frame of zero length after Destroy clears the crate away before the next case puts its
        // own at the same origin.
        engine.Frame(0.0f);
    }
}

TEST_F(Bodies, KinematicBodySwitchedToSimulatedFalls) {
    SceneObject& gun = Make("Gun", {0, 5, 0});
    RigidBody& body = AddBody(gun, true);
    AddBox(gun, {0.6f, 0.2f, 0.2f});
    Steps(10);
    EXPECT_EQ(gun.Position().y, 5.0f);
    // The impulse must be dropped, not stored: 100 units of it appearing after the switch below
    // would spoil the expected falling speed.
    body.AddImpulse({0, 100, 0});
    Steps(1);
    EXPECT_EQ(gun.Position().y, 5.0f) << "a kinematic body takes no impulse";

    body.SetKinematic(false);
    Steps(25);
    // The expected speed is that of half a second of free fall, in which a body drops about 1.2
    // units, hence the limit of 1 below.
    EXPECT_NEAR(body.Velocity().y, -9.81f * 0.5f, 0.1f);
    EXPECT_LT(gun.Position().y, 5.0f - 1.0f);
}

TEST_F(Bodies, AnimationDrivenBodyFollowsThePoseUntilTheDriverLetsGo) {
    // A ragdoll bone: simulated by its settings, but posed while a controller drives it.
    SceneObject& hips = Make("Hips", {0, 2, 0});
    RigidBody& body = AddBody(hips, false, 5.0f);
    AddBox(hips, Vec3(0.5f));
    body.AddAnimationDriver();
    for (int frame = 0; frame < 10; ++frame) {
        // The pose is set before each step and compared exactly afterwards, so neither gravity nor
        // the solver may touch it.
        hips.SetPosition({0.1f * frame, 2, 0}); // the pose walks it along x
        Steps(1);
        EXPECT_EQ(hips.Position(), Vec3(0.1f * frame, 2, 0));
    }
    // The controller is disabled and the body is pushed at once, as a character's fall does.
    body.RemoveAnimationDriver();
    // -50 on 5 kg gives -10 along z. The expected x of 0 also means that the walking motion of the
    // pose is not carried over as velocity.
    body.AddImpulse({0, 0, -50});
    ExpectNear(body.Velocity(), {0, 0, -10});
    Steps(10);
    EXPECT_LT(hips.Position().y, 2.0f);
    EXPECT_LT(hips.Position().z, -1.0f);
}

TEST_F(Bodies, KinematicBodyCarriesSimulatedOnesItPushes) {
    SceneObject& paddle = Make("Paddle", {-2, 0, 0});
    AddBody(paddle, true);
    AddBox(paddle, {0.5f, 2, 2});
    SceneObject& crate = Make("Crate", {0, 0, 0});
    RigidBody& crateBody = AddBody(crate, false);
    crateBody.useGravity = false;
    AddBox(crate, Vec3(1));
    for (int frame = 0; frame < 60; ++frame) {
        // Moving by 2 * Step before each step makes a steady 2 units/s, whatever the step length.
        paddle.Translate({2.0f * Step, 0, 0});
        Steps(1);
    }
    EXPECT_GT(crate.Position().x, 0.5f) << "pushed away by the moving kinematic body";
}

TEST_F(Bodies, GameCodeMovingASimulatedBodyMakesItJump) {
    SceneObject& ball = Make("Ball", {0, 0, 0});
    RigidBody& body = AddBody(ball, false);
    body.useGravity = false;
    AddSphere(ball, 0.5f);
    body.SetVelocity({0, 0, 1});
    Steps(5);
    // Overwrites the whole position, including the z gained so far, but leaves the velocity. Only
    // the five steps after the jump count towards the final z of 0.1.
    ball.SetPosition({10, 0, 0});
    Steps(5);
    ExpectNear(ball.Position(), {10, 0, 0.1f}, 1e-3f);
}

TEST_F(Bodies, ChildCollidersJoinTheNearestBodyAndLeaveWhenItGoes) {
    SceneObject& root = Make("Character", {0, 0, 0});
    AddBody(root, true);
    SceneObject& arm = Make("Arm", {1, 0, 0}, &root);
    SceneObject& hand = Make("Hand", {2, 0, 0}, &arm);
    BoxCollider& handBox = AddBox(hand, Vec3(0.2f));
    // The hand has no body of its own, and neither has the arm yet, so the search up the parents
    // ends at the root.
    EXPECT_EQ(handBox.AttachedBody(), root.FindBehaviour<RigidBody>());

    RigidBody& armBody = AddBody(arm, true);
    EXPECT_EQ(handBox.AttachedBody(), &armBody) << "the nearest body wins";
    // The hit names the object of the body that owns the collider, not the hand that carries it.
    EXPECT_EQ(physics.RayCast(Ray{{2, 5, 0}, {0, -1, 0}})->object, &arm);

    // Disabling the nearer body must hand the collider back to the root's.
    armBody.SetEnabled(false);
    EXPECT_EQ(physics.RayCast(Ray{{2, 5, 0}, {0, -1, 0}})->object, &root);
    // Destroying the root takes arm and hand with it; the counts are read after a frame has run.
    root.FindBehaviour<RigidBody>()->Object().Destroy();
    engine.Frame(Step);
    EXPECT_EQ(physics.BodyCount(), 0u);
    EXPECT_EQ(physics.ColliderCount(), 0u);
}

TEST_F(Bodies, NonPositiveMassIsReportedAndReplaced) {
    SceneObject& crate = Make("Crate", {0, 0, 0});
    RigidBody& body = AddBody(crate, false, 0.0f);
    AddBox(crate, Vec3(1));
    Steps(2);
    EXPECT_TRUE(engine.GetLog().HasErrorContaining("RigidBody on object 'Crate' has mass 0"));
    EXPECT_LT(crate.Position().y, 0.0f) << "simulated with a mass of 1";
    // An impulse of 2 giving a speed of 2 shows that the replacement mass is 1. Gravity acts along
    // y, so x is unaffected by the fall.
    body.AddImpulse({2, 0, 0});
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
}

} // namespace
} // namespace engine::testing
