// Trigger-entered and collision reports: once per pair, to both sides, never for what is off.
#include "physics_fixture.h"

namespace engine::testing {
namespace {

// Puts the zone, the ball and whatever a test adds on one journal, so a comparison sees both sides
// of a contact and any report that should not be there. Tests move objects, run steps and compare
// the sorted lines. The zone's faces lie at x = -1 and 1 and the ball spans 4.5 to 5.5, so nothing
// overlaps at the start.
class Contacts : public PhysicsTest {
protected:
    // A static trigger volume at the origin and a kinematic ball parked 5 units away.
    void SetUp() override {
        zone = &Make("Zone", {0, 0, 0});
        AddBox(*zone, Vec3(2), true);
        zone->AddBehaviour<ContactLog>(journal);
        ball = &Make("Ball", {5, 0, 0});
        AddBody(*ball, true);
        ballCollider = &AddSphere(*ball, 0.5f);
        ball->AddBehaviour<ContactLog>(journal);
        Steps(1);
    }

    SceneObject* zone = nullptr;
    SceneObject* ball = nullptr;
    SphereCollider* ballCollider = nullptr;
};

// The journal is not cleared between the visits, so the last expectation holds two lines from
// each. On its return the ball crosses most of the zone and stops inside it, which still counts as
// one entry.
TEST_F(Contacts, TriggerEnteredOncePerPairUntilTheyPartAndAgainOnReentry) {
    ASSERT_TRUE(journal.empty());
    ball->SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(Sorted(journal), (Journal{"Ball<Zone", "Zone<Ball"}));
    Steps(10);
    EXPECT_EQ(journal.size(), 2u) << "staying inside reports nothing more";

    ball->SetPosition({5, 0, 0});
    Steps(2);
    ball->SetPosition({-0.5f, 0, 0});
    Steps(3);
    EXPECT_EQ(Sorted(journal), (Journal{"Ball<Zone", "Ball<Zone", "Zone<Ball", "Zone<Ball"}));
}

TEST_F(Contacts, DisabledOrInactiveCollidersTakePartInNothing) {
    ballCollider->SetEnabled(false);
    ball->SetPosition({0, 0, 0});
    Steps(3);
    EXPECT_TRUE(journal.empty());

    ballCollider->SetEnabled(true); // turned on inside: it has just begun to overlap
    Steps(2);
    EXPECT_EQ(Sorted(journal), (Journal{"Ball<Zone", "Zone<Ball"}));

    journal.clear();
    ball->SetPosition({5, 0, 0});
    // The ball has to be outside again before the zone is switched off; otherwise the silence
    // below could come from a pair that was already reported.
    Steps(1);
    zone->SetActive(false);
    ball->SetPosition({0, 0, 0});
    Steps(3);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Contacts, TriggersNeedABodyOnOneSide) {
    SceneObject& crate = Make("Crate", {8, 0, 0});
    AddBox(crate, Vec3(1));
    crate.AddBehaviour<ContactLog>(journal);
    crate.SetPosition({0, 0, 0}); // a static solid moved into a static trigger
    // The ball has a body but stays at x = 5, out of the crate's reach, so the pair under test is
    // crate and zone, and neither has one.
    Steps(3);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Contacts, AColliderBelongsToTheBodyAboveItAsTheTreeChanges) {
    SceneObject& crate = Make("Crate", {0, 0, 0}); // a static solid inside the static trigger
    AddBox(crate, Vec3(1));
    crate.AddBehaviour<ContactLog>(journal);
    struct Change {
        const char* what;
        std::function<void()> make;
        Journal heard;
    };
    // The rows build on each other: a change starts from the tree the row above left. The ball
    // stays 5 units off, so the second row also demands that the crate keeps its world position
    // under its new parent. The ball's own log hears nothing there: a trigger report goes to the
    // collider's object, not to that of its body.
    const Change changes[] = {
        {"no body above it", [] {}, {}},
        {"moved under the ball's body",
         [&] { crate.SetParent(ball); },
         {"Crate<Zone", "Zone<Crate"}},
        {"a root again", [&] { crate.SetParent(nullptr); }, {}},
        {"given a body of its own", [&] { AddBody(crate, true); }, {"Crate<Zone", "Zone<Crate"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        journal.clear();
        change.make();
        Steps(2);
        EXPECT_EQ(Sorted(journal), change.heard);
    }
}

TEST_F(Contacts, KinematicTriggerMovedByCodeEntersASolidCollider) {
    SceneObject& knife = Make("Knife", {-3, 0, 0});
    AddBody(knife, true);
    AddBox(knife, {0.4f, 0.05f, 0.05f}, true);
    knife.AddBehaviour<ContactLog>(journal);
    knife.AddBehaviour<Mover>().velocity = {5, 0, 0};
    SceneObject& target = Make("Target", {0, 0, 6});
    AddSphere(target, 0.5f);
    target.AddBehaviour<ContactLog>(journal);
    knife.SetPosition({-3, 0, 6});

    // At 5 units/s the knife goes 0.1 units a step and 6 in all, from x = -3 to 3: into the target
    // and out the other side, with one entry to report.
    Steps(60);
    EXPECT_EQ(Sorted(journal), (Journal{"Knife<Target", "Target<Knife"}));
}

struct SweepCase {
    const char* name;
    float frameSeconds;
    bool characterHasBody;
    bool sweep;
    // Journal lines expected: 2 is one entry told to both sides, 0 a miss.
    std::size_t reports;
};

// A thrown weapon at 85 units/s covers 1.7 units per physics step: far more than a 0.4-unit-thick
// body part, which then lies between two of its resting points.
TEST_F(Contacts, FastKinematicTriggerDoesNotSkipAColliderOnItsPath) {
    // At 1/60 s a frame is shorter than the 0.02 s step, so the mover's 1.42 units a frame do not
    // line up with the steps as they do in the other rows.
    const SweepCase cases[] = {
        {"one step per frame, static body part", 0.02f, false, true, 2},
        {"one step per frame, body part on a kinematic bone", 0.02f, true, true, 2},
        {"sixty frames a second", 1.0f / 60.0f, true, true, 2},
        {"sweeping turned off skips it", 0.02f, true, false, 0},
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        SceneObject& knife = Make("Knife", {-10, 0, 20});
        RigidBody& knifeBody = AddBody(knife, true);
        knifeBody.sweepMoves = c.sweep;
        AddBox(knife, {0.1f, 0.1f, 0.1f}, true);
        knife.AddBehaviour<ContactLog>(journal);
        knife.AddBehaviour<Mover>().velocity = {85, 0, 0};
        // At one step per frame the knife rests at x = -10 + 1.7k: 0.2 and 1.9 straddle 1.05.
        SceneObject& character = Make("Character", {1.05f, 0, 20});
        if (c.characterHasBody) AddBody(character, true);
        auto& part = character.AddBehaviour<CapsuleCollider>();
        part.radius = 0.2f;
        part.height = 1.8f;
        character.AddBehaviour<ContactLog>(journal);

        for (int frame = 0; frame < 20; ++frame)
            engine.Frame(c.frameSeconds);
        EXPECT_EQ(journal.size(), c.reports);
        if (c.reports == 2) {
            EXPECT_EQ(Sorted(journal), (Journal{"Character<Knife", "Knife<Character"}));
        }
        knife.Destroy();
        character.Destroy();
        // A frame of no length lets the removal finish before the next case builds its knife and
        // character in the same places.
        engine.Frame(0.0f);
    }
}

TEST_F(Contacts, TeleportedKinematicBodyIsNotSweptAcrossTheWayBetween) {
    ball->SetPosition({-5, 0, 0});
    // Told after the position is set and before the next step, which would otherwise sweep the
    // ball from x = 5 to -5 straight through the zone.
    ball->FindBehaviour<RigidBody>()->Teleported();
    Steps(2);
    EXPECT_TRUE(journal.empty());

    ball->SetPosition({5, 0, 0}); // the same way back, moved rather than put
    // Neither end of this move touches the zone, so the report can only come from sweeping the
    // path.
    Steps(1);
    EXPECT_EQ(Sorted(journal), (Journal{"Ball<Zone", "Zone<Ball"}));
}

TEST_F(Contacts, CollisionReportedOnceToBothSidesWithTheBodysObject) {
    SceneObject& floor = Make("Floor", {0, -10, 0});
    AddBox(floor, {20, 1, 20});
    floor.AddBehaviour<ContactLog>(journal);
    SceneObject& gun = Make("Gun", {0, -8, 0});
    AddBody(gun, false);
    SceneObject& model = Make("Model", {0, -8, 0}, &gun);
    AddBox(model, {0.6f, 0.2f, 0.2f});
    model.AddBehaviour<ContactLog>(journal);
    gun.AddBehaviour<ContactLog>(journal);

    Steps(150); // falls, lands, settles
    // One landing gives three lines: the floor hears of the body's object, Gun, and not of Model,
    // while both the gun and the child that carries the collider hear of the floor.
    EXPECT_EQ(Sorted(journal), (Journal{"Floor|Gun", "Gun|Floor", "Model|Floor"}));
    // The floor's top is at -10 + 0.5 = -9.5, and half the model's height, 0.1, puts the gun at
    // -9.4.
    EXPECT_NEAR(gun.Position().y, -9.4f, 0.05f) << "resting on the floor";
    EXPECT_NEAR(model.Position().y, gun.Position().y, 1e-4f)
        << "the child collider's object moved with it";
}

TEST_F(Contacts, KinematicSolidsReportNoCollisions) {
    SceneObject& wall = Make("Wall", {0, 0, 3});
    AddBox(wall, Vec3(1));
    wall.AddBehaviour<ContactLog>(journal);
    // The two boxes overlap by 0.8 units along z, so the silence is not for want of contact.
    SceneObject& arm = Make("Arm", {0, 0, 3.2f});
    AddBody(arm, true);
    AddBox(arm, Vec3(1));
    arm.AddBehaviour<ContactLog>(journal);
    Steps(3);
    EXPECT_TRUE(journal.empty())
        << "a pose touching a wall is no collision; only simulated bodies collide";
}

TEST_F(Contacts, ObjectDestroyedByAContactTakesPartInNoOtherContactOfThatStep) {
    SceneObject& second = Make("Second ball", {5, 3, 0});
    AddBody(second, true);
    AddSphere(second, 0.5f);
    second.AddBehaviour<ContactLog>(journal);
    // The log writes its line before it calls onTrigger, so the zone's one entry is in the journal
    // by the time it destroys itself.
    zone->FindBehaviour<ContactLog>()->onTrigger = [this](Collider&) { zone->Destroy(); };

    ball->SetPosition({0.5f, 0, 0});
    second.SetPosition({-0.5f, 0, 0});
    Steps(1);
    // Whichever ball's pair came first, the zone heard only that one and the other ball nothing.
    const auto heardByZone =
        std::count_if(journal.begin(), journal.end(),
                      [](const std::string& line) { return line.rfind("Zone<", 0) == 0; });
    EXPECT_EQ(heardByZone, 1) << ::testing::PrintToString(journal);
    EXPECT_LE(journal.size(), 2u) << ::testing::PrintToString(
        journal); // 1 when the zone heard first
    const Journal afterStep = journal;
    Steps(3);
    EXPECT_EQ(journal, afterStep);
}

} // namespace
} // namespace engine::testing
