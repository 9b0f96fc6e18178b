// Joints: their limits under a hard push, a ragdoll that falls and goes to sleep, when the
// physics world makes and removes them, and what the content check refuses.
#include "engine/assets/content.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_types.h"
#include "physics_fixture.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace engine::testing {
namespace {

constexpr float Degrees = 180.0f / 3.14159265f;

/// The turn of `child` against `parent` since the rest pose (both started unturned).
Quat RelativeTurn(const SceneObject& parent, const SceneObject& child) {
    return glm::normalize(glm::conjugate(parent.Rotation()) * child.Rotation());
}

/// The part of `turn` about the unit `axis`, as a signed angle in degrees.
float TwistDegrees(const Quat& turn, const Vec3& axis) {
    const Vec3 v(turn.x, turn.y, turn.z);
    const float along = glm::dot(v, axis);
    float angle = 2.0f * std::atan2(along, turn.w) * Degrees;
    if (angle > 180.0f) angle -= 360.0f;
    if (angle < -180.0f) angle += 360.0f;
    return angle;
}

/// How far `turn` tips `axis` away from where it was, degrees.
float SwingDegrees(const Quat& turn, const Vec3& axis) {
    return std::acos(std::clamp(glm::dot(turn * axis, axis), -1.0f, 1.0f)) * Degrees;
}

struct Push {
    const char* name;
    JointKind kind;
    Vec3 impulse;         // kg·units/s through the limb's centre
    Vec3 angularVelocity; // radians/s given at the same moment
    bool reachesLimit;    // it pushes the way the joint turns (a hinge pushed sideways does not)
};

class JointLimits : public PhysicsTest, public ::testing::WithParamInterface<Push> {};

// A limb hanging from a fixed shoulder, shoved far past its limits: the solver must hold it.
TEST_P(JointLimits, HoldUnderAHardPush) {
    const Push& push = GetParam();
    physics.SetGravity(Vec3(0.0f));
    SceneObject& shoulder = Make("Shoulder", {0, 2, 0});
    AddBody(shoulder, true, 10.0f);
    AddBox(shoulder, {0.4f, 0.4f, 0.4f}).center = {0, 0.3f, 0};
    SceneObject& arm = Make("Arm", {0, 2, 0}, &shoulder);
    AddBody(arm, false, 2.0f);
    auto& bone = arm.AddBehaviour<CapsuleCollider>();
    bone.center = {0, -0.3f, 0};
    bone.radius = 0.06f;
    bone.height = 0.6f;
    auto& joint = arm.AddBehaviour<Joint>();
    joint.kind = push.kind;
    joint.axis = push.kind == JointKind::Hinge ? Vec3(1, 0, 0) : Vec3(0, -1, 0);
    joint.lowerAngle = -30.0f;
    joint.upperAngle = 60.0f;
    joint.swingLimit = 40.0f;
    joint.twistLimit = 20.0f;
    Steps(1);
    ASSERT_TRUE(joint.IsActive());
    arm.FindBehaviour<RigidBody>()->AddImpulse(push.impulse);
    arm.FindBehaviour<RigidBody>()->SetAngularVelocity(push.angularVelocity);

    // Bullet meets a limit at the start of a step, so a limb turning at about 10 radians/s (a
    // hard fall) passes it by up to a step's turn (about 12 degrees) before it is pulled back.
    constexpr float Tolerance = 10.0f;
    float furthest = 0.0f; // how far the push got, degrees (the limit must be met)
    for (int step = 0; step < 150; ++step) {
        Steps(1);
        const Quat turn = RelativeTurn(shoulder, arm);
        SCOPED_TRACE(step);
        if (push.kind == JointKind::Hinge) {
            const float angle = TwistDegrees(turn, {1, 0, 0});
            EXPECT_GE(angle, joint.lowerAngle - Tolerance);
            EXPECT_LE(angle, joint.upperAngle + Tolerance);
            EXPECT_LE(SwingDegrees(turn, {1, 0, 0}), Tolerance) << "a hinge turns about its axis";
            furthest = std::max(furthest, std::abs(angle));
        } else {
            const float swing = SwingDegrees(turn, {0, -1, 0});
            const float twist = TwistDegrees(turn, {0, -1, 0});
            EXPECT_LE(swing, joint.swingLimit + Tolerance);
            EXPECT_LE(std::abs(twist), joint.twistLimit + Tolerance);
            furthest = std::max({furthest, swing, std::abs(twist)});
        }
        EXPECT_LT(glm::distance(arm.Position(), shoulder.Position()), 0.05f)
            << "the limb stays on its anchor";
    }
    if (push.reachesLimit) {
        EXPECT_GT(furthest, 15.0f) << "the push must reach a limit to test it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, JointLimits,
    ::testing::Values(Push{"HingeForward", JointKind::Hinge, {0, 0, 6}, {0, 0, 0}, true},
                      Push{"HingeBackward", JointKind::Hinge, {0, 0, -6}, {0, 0, 0}, true},
                      Push{"HingeSideways", JointKind::Hinge, {6, 0, 0}, {0, 0, 10}, false},
                      Push{"BallSideways", JointKind::BallAndSocket, {6, 0, 4}, {0, 0, 0}, true},
                      Push{"BallTwisted", JointKind::BallAndSocket, {0, 0, 0}, {0, 10, 0}, true},
                      Push{"BallBoth", JointKind::BallAndSocket, {-4, 0, 5}, {0, -10, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

/// A small figure: a torso with a head, two arms and two legs, each its own body, jointed.
struct Figure {
    SceneObject* torso = nullptr;
    std::vector<SceneObject*> parts;
    std::vector<Joint*> joints;
};

Figure MakeFigure(PhysicsTest& test, Engine& engine, const Vec3& at, bool kinematic) {
    Figure figure;
    SceneObject& torso = engine.CreateObject("Torso");
    torso.SetPosition(at);
    auto& torsoBody = torso.AddBehaviour<RigidBody>();
    torsoBody.mass = 30.0f;
    torsoBody.isKinematic = kinematic;
    torsoBody.drag = 0.05f; // as ragdolls are authored: limbs lose their turning quickly
    torsoBody.angularDrag = 0.85f;
    torso.AddBehaviour<BoxCollider>().size = {0.4f, 0.6f, 0.25f};
    figure.torso = &torso;
    figure.parts.push_back(&torso);
    struct Limb {
        const char* name;
        Vec3 at;
        float length;
        JointKind kind;
    };
    const Limb limbs[] = {
        {"Head", {0, 0.3f, 0}, 0.3f, JointKind::BallAndSocket},
        {"LeftArm", {-0.28f, 0.25f, 0}, 0.55f, JointKind::BallAndSocket},
        {"RightArm", {0.28f, 0.25f, 0}, 0.55f, JointKind::BallAndSocket},
        {"LeftLeg", {-0.12f, -0.3f, 0}, 0.8f, JointKind::Hinge},
        {"RightLeg", {0.12f, -0.3f, 0}, 0.8f, JointKind::Hinge},
    };
    for (const Limb& limb : limbs) {
        SceneObject& part = engine.CreateObject(limb.name, &torso);
        part.SetLocalPosition(limb.at);
        auto& body = part.AddBehaviour<RigidBody>();
        body.mass = 4.0f;
        body.isKinematic = kinematic;
        body.drag = 0.05f;
        body.angularDrag = 0.85f;
        const bool up = std::string(limb.name) == "Head";
        auto& capsule = part.AddBehaviour<CapsuleCollider>();
        capsule.radius = up ? 0.14f : 0.07f;
        capsule.height = limb.length;
        capsule.center = {0, (up ? 0.5f : -0.5f) * limb.length + (up ? 0.03f : -0.03f), 0};
        auto& joint = part.AddBehaviour<Joint>();
        joint.kind = limb.kind;
        joint.axis = limb.kind == JointKind::Hinge ? Vec3(1, 0, 0) : Vec3(0, up ? 1.0f : -1.0f, 0);
        joint.lowerAngle = -100.0f;
        joint.upperAngle = 30.0f;
        figure.parts.push_back(&part);
        figure.joints.push_back(&joint);
    }
    (void)test;
    return figure;
}

TEST_F(PhysicsTest, ABodyLetGoByItsPoseKeepsTheMotionItWasFollowing) {
    physics.SetGravity(Vec3(0.0f));
    SceneObject& hand = Make("Hand", {0, 1, 0});
    RigidBody& body = AddBody(hand, false);
    AddSphere(hand, 0.1f).center = {0, -0.2f, 0}; // its centre of mass is off its origin
    body.AddAnimationDriver();
    const Vec3 velocity{3, 0, -1}; // units/s, as a walk and a swing would move it
    for (int i = 0; i < 10; ++i) {
        hand.Translate(velocity * Step);
        hand.SetRotation(AngleAxis(30.0f * Step * static_cast<float>(i + 1), Vec3(0, 0, 1)));
        Steps(1);
    }
    body.RemoveAnimationDriver();
    const Vec3 before = hand.Position();
    Steps(10);
    const Vec3 moved = (hand.Position() - before) / (10 * Step);
    EXPECT_NEAR(glm::length(moved - velocity), 0.0f, 0.15f) << "it goes on the way it went";
    EXPECT_NEAR(body.AngularVelocity().z * Degrees, 30.0f, 3.0f) << "and keeps turning";
}

TEST_F(PhysicsTest, ARagdollDroppedFromAHeightComesToRestAndSleeps) {
    SceneObject& floor = Make("Floor", {0, -0.5f, 0});
    AddBox(floor, {20, 1, 20});
    Figure figure = MakeFigure(*this, engine, {0, 4, 0}, false);
    figure.torso->SetRotation(EulerDegrees({35, 10, 50})); // lands on a corner, not flat
    figure.torso->FindBehaviour<RigidBody>()->SetAngularVelocity({2, 0, 3});
    Steps(1);
    EXPECT_EQ(physics.ActiveJointCount(), 5u);

    Steps(50 * 8); // 8 s: down in one, then it folds, slides and settles
    std::vector<Vec3> settled;
    for (const SceneObject* part : figure.parts) {
        SCOPED_TRACE(part->Name());
        EXPECT_TRUE(part->FindBehaviour<RigidBody>()->IsSleeping());
        EXPECT_LT(part->Position().y, 0.8f) << "it lies on the floor";
        EXPECT_GT(part->Position().y, -0.05f) << "and not in it";
        settled.push_back(part->Position());
    }
    Steps(50 * 2); // asleep: not a hair of jitter
    for (std::size_t i = 0; i < figure.parts.size(); ++i)
        EXPECT_EQ(figure.parts[i]->Position(), settled[i]) << figure.parts[i]->Name();
    for (const Joint* joint : figure.joints)
        EXPECT_LT(glm::distance(joint->Object().Position(),
                                joint->Object().Parent()->TransformPoint(Vec3(0.0f)) +
                                    joint->Object().Parent()->Rotation() * joint->RestPosition()),
                  0.05f)
            << joint->Object().Name() << " stays on its anchor";
}

TEST_F(PhysicsTest, AJointTakesHoldWhenItsBodiesAreThereAndOneIsSimulatedAndGoesWithEither) {
    Figure figure = MakeFigure(*this, engine, {0, 2, 0}, true);
    Steps(1);
    EXPECT_EQ(physics.ActiveJointCount(), 0u) << "two bodies following their poses need nothing";

    RigidBody& arm = *figure.parts[2]->FindBehaviour<RigidBody>();
    arm.SetKinematic(false);
    Steps(1);
    EXPECT_TRUE(figure.joints[1]->IsActive());
    EXPECT_EQ(physics.ActiveJointCount(), 1u);

    figure.torso->FindBehaviour<RigidBody>()->SetEnabled(false); // the connected side goes
    Steps(1);
    EXPECT_EQ(physics.ActiveJointCount(), 0u);
    figure.torso->FindBehaviour<RigidBody>()->SetEnabled(true);
    Steps(1);
    EXPECT_TRUE(figure.joints[1]->IsActive()) << "back with its body";

    figure.parts[2]->Destroy(); // the joint's own side goes, joint and all
    Steps(1);
    EXPECT_EQ(physics.ActiveJointCount(), 0u);
    for (std::size_t i = 0; i < figure.parts.size(); ++i) {
        if (i != 2) figure.parts[i]->FindBehaviour<RigidBody>()->SetKinematic(false);
    }
    Steps(1);
    EXPECT_EQ(physics.ActiveJointCount(), 4u);
    figure.torso->Destroy(); // every part with it, mid-fall
    Steps(2);
    EXPECT_EQ(physics.ActiveJointCount(), 0u);
}

TEST_F(PhysicsTest, TheContentCheckRefusesJointsWithoutBothBodiesLoopsAndLimitsOutOfRange) {
    Content& content = engine.Module<Content>();
    RegisterPhysicsTypes(content.Types().behaviours);
    const ContentErrors opened =
        content.Open(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "joints");
    ASSERT_TRUE(opened.empty()) << FormatErrors(opened);

    EXPECT_TRUE(content.CheckFile("templates/Limbs.template.json").empty())
        << FormatErrors(content.CheckFile("templates/Limbs.template.json"));
    SceneObject* limbs = content.CreateCopy("Limbs");
    ASSERT_NE(limbs, nullptr);
    const Joint& hip = *limbs->FindChild("Leg")->FindBehaviour<Joint>();
    EXPECT_EQ(hip.kind, JointKind::Hinge);
    EXPECT_EQ(hip.JoinedBody(), limbs->FindChild("Body")->FindBehaviour<RigidBody>())
        << "joinedTo names a body beside it";
    EXPECT_EQ(limbs->FindChild("Body/Arm")->FindBehaviour<Joint>()->JoinedBody(),
              limbs->FindChild("Body")->FindBehaviour<RigidBody>())
        << "by default the body above";

    // What the built tree shows (bodies, loops) is checked once every field has been read
    // cleanly, so the limits out of range are a file of their own.
    struct Expected {
        std::string file;
        std::string pointer;
        std::string words;
    };
    const std::string tree = "templates/BadJoints.template.json";
    const std::string limits = "templates/BadJointLimits.template.json";
    // Loops are looked for per tree: a clean tree before a looped one in the same scene.
    const std::string trees = "scenes/two_loop_trees.scene.json";
    const Expected expected[] = {
        {tree, "/objects/0/children/0/behaviours/0",
         "a RigidBody on the joint's own object 'NoBody'"},
        {tree, "/objects/0/children/1/behaviours/1", "a body for the joint on 'NothingAbove'"},
        {tree, "/objects/0/children/2/behaviours/1", "other than the body of 'Itself'"},
        {tree, "/objects/0/children/4/behaviours/2", "without a loop: 'LoopB' and 'LoopA'"},
        {trees, "/objects/1/children/1/behaviours/2", "without a loop: 'LoopB' and 'LoopA'"},
        {limits, "/objects/0/children/0/behaviours/1/fields/swingLimit", "below 180"},
        {limits, "/objects/0/children/0/behaviours/1/fields/twistLimit", "from 0 to 180"},
        {limits, "/objects/0/children/1/behaviours/1/fields/upperAngle",
         "from lowerAngle up to 180"},
        {limits, "/objects/0/children/2/behaviours/1/fields/lowerAngle", "from -180 to 180"},
        {limits, "/objects/0/children/2/behaviours/1/fields/axis", "not zero"},
    };
    ContentErrors errors = content.CheckFile(tree);
    for (const std::string& file : {limits, trees}) {
        for (ContentError& error : content.CheckFile(file))
            errors.push_back(std::move(error));
    }
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.pointer);
        const bool found = std::any_of(errors.begin(), errors.end(), [&](const ContentError& x) {
            return x.file == e.file && x.pointer == e.pointer &&
                   x.message.find(e.words) != std::string::npos;
        });
        EXPECT_TRUE(found) << FormatErrors(errors);
    }
    EXPECT_EQ(errors.size(), std::size(expected)) << FormatErrors(errors);
    EXPECT_EQ(content.CreateCopy("BadJoints"), nullptr) << "a bad copy is not made";
    EXPECT_EQ(content.CreateCopy("BadJointLimits"), nullptr);
}

} // namespace
} // namespace engine::testing
