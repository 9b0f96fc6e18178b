// Controllers: the walk blend, the thrown-knife trigger and its event, the overlay fades,
// generic clips, switching off, and the checks on parameter names.
#include "anim_fixture.h"
#include "engine/anim/animation_module.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/canvas_group.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

constexpr float Dt = 1.0f / 60.0f;

/// Largest angle in degrees a bone turns from its rest over `seconds` of frames.
float MaxSwing(Engine& engine, const SceneObject& bone, double seconds) {
    // The parts of the rig are created without any rotation, so the angle from identity is the
    // swing itself.
    const Quat rest = IdentityRotation;
    float most = 0.0f;
    // Runs the engine itself, so the animation moves on while it is measured. The time given must
    // span a whole stride, or the peak may be missed; 3 seconds are about 180 frames.
    for (double t = 0; t < seconds; t += Dt) {
        engine.Frame(Dt);
        most = std::max(most, AngleBetween(rest, bone.LocalRotation()));
    }
    return most;
}

class Character : public ::testing::Test {
protected:
    Character() {
        ContentErrors errors;
        ReadControllerText(ReadFixture("Character.asset.json"), "Character.asset.json", asset,
                           errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        // The box-part rig: Body with arms and head under it, legs under the model's root.
        SceneObject& bodyPart = engine.CreateObject("Body", &model);
        // These names and parents make up the paths the tests look bones up by: an arm is
        // "Body/LeftArm", while a leg is just "RightLeg".
        for (const char* name : {"LeftArm", "RightArm", "Head"})
            engine.CreateObject(name, &bodyPart);
        for (const char* name : {"LeftLeg", "RightLeg"})
            engine.CreateObject(name, &model);
        // The speed test measures the bob of the walk from this height of 1.
        bodyPart.SetLocalPosition({0, 1, 0});
        // The counter sits on the same object as the controller, because events call operations
        // there, and it offers the operation by the exact name the test expects the throw to call.
        counter =
            &model.AddBehaviour<OperationCounter>(std::vector<std::string>{"IAmThrowingAnim"});
        anim = &model.AddBehaviour<AnimationController>();
        anim->SetController(AssetRef<AnimationControllerAsset>(asset));
    }
    // The path is relative to the model and must exist, since the result is dereferenced without a
    // check.
    SceneObject& Bone(const char* path) { return *model.FindChild(path); }

    // Has to be declared before the model, whose initialiser already creates an object in this
    // engine; members are initialised in the order of their declaration.
    Engine engine{QuietEngineConfig()};
    StoredAsset<AnimationControllerAsset> asset{"Character"};
    SceneObject& model = engine.CreateObject("Model");
    OperationCounter* counter = nullptr;
    AnimationController* anim = nullptr;
};

TEST_F(Character, SpeedBlendsFromIdleToWalk) {
    struct Case {
        float speed;
        float blend;
        float minArm, maxArm;
        float minLeg, maxLeg;
    };
    // The blend is full at speed 0.5, so 0.25 gives 0.5, and 1.0 stays at 1 instead of reaching 2.
    // The swings are ranges because frames sample the motion at intervals and may step over the
    // exact peak.
    const std::vector<Case> cases{
        {0.0f, 0.0f, 1.0f, 3.5f, 0.0f, 0.01f},     // idle: a slight sway, legs still
        {0.25f, 0.5f, 15.0f, 20.0f, 12.0f, 16.0f}, // half way
        {0.5f, 1.0f, 33.0f, 35.5f, 28.0f, 30.5f},  // full walk
        {1.0f, 1.0f, 33.0f, 35.5f, 28.0f, 30.5f},  // faster, same stride
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        anim->SetFloat("speed", c.speed);
        // The new speed reaches the blend only when a frame runs, so one must pass before the
        // blend is read.
        engine.Frame(Dt);
        EXPECT_FLOAT_EQ(anim->LocomotionBlend(), c.blend);
        const float arm = MaxSwing(engine, Bone("Body/LeftArm"), 3.0);
        const float leg = MaxSwing(engine, Bone("RightLeg"), 3.0);
        EXPECT_GE(arm, c.minArm);
        EXPECT_LE(arm, c.maxArm);
        EXPECT_GE(leg, c.minLeg);
        EXPECT_LE(leg, c.maxLeg);
    }
    // Idle and walk are mixed inside a single state; changing the speed never causes a transition.
    EXPECT_EQ(anim->CurrentState(), "Locomotion");
    // Arms swing against each other; the body keeps its rest height plus the bob.
    anim->SetFloat("speed", 0.5f);
    engine.RunFor(0.2);
    // Euler angles are given from 0 to 360 degrees, so opposite swings add up to 360: one arm at
    // 20 means the other at 340.
    EXPECT_NEAR(Bone("Body/LeftArm").LocalEulerAngles().x,
                360.0f - Bone("Body/RightArm").LocalEulerAngles().x, 0.01f);
    EXPECT_GT(Bone("Body").LocalPosition().y, 1.0f);
    // The bob lifts the body by at most 0.05; the tiny extra allows for float rounding.
    EXPECT_LE(Bone("Body").LocalPosition().y, 1.05f + 1e-5f);
}

TEST_F(Character, KnifeTriggerPlaysTheThrowAndItsReleaseEventOnce) {
    engine.RunFor(0.1);
    anim->SetTrigger("knife");
    // Setting the trigger only marks it; the state changes, and the mark is cleared, in the next
    // frame.
    EXPECT_TRUE(anim->GetTrigger("knife"));
    engine.Frame(Dt);
    EXPECT_EQ(anim->CurrentState(), "Throw");
    EXPECT_FALSE(anim->GetTrigger("knife")) << "the transition consumes the trigger";
    float mostRaised = 0.0f;
    std::uint64_t releaseFrame = 0;
    // Notes the frame in which the event arrives, not merely that it did, so the moment of release
    // can be checked below.
    counter->onCall = [&](const std::string&) { releaseFrame = engine.GetTime().FrameCount(); };
    const std::uint64_t start = engine.GetTime().FrameCount();
    // Sixty frames make one second, enough for the clip to end and the controller to return to
    // walking.
    for (int i = 0; i < 60; ++i) {
        engine.Frame(Dt);
        mostRaised = std::max(
            mostRaised, AngleBetween(IdentityRotation, Bone("Body/RightArm").LocalRotation()));
    }
    EXPECT_EQ(counter->calls["IAmThrowingAnim"], 1);
    // The throw began one frame before start was read, hence the added one: an event 14 frames
    // after start is the 15th frame of the clip, and 15/60 is 0.25 s. The tolerance is one and a
    // half frames.
    EXPECT_NEAR(static_cast<double>(releaseFrame - start + 1) * Dt, 0.25, 1.5 * Dt)
        << "the release comes at 0.25 s";
    EXPECT_GT(mostRaised, 100.0f) << "the arm is drawn back";
    EXPECT_EQ(anim->CurrentState(), "Locomotion") << "back to walking after the clip";

    anim->SetTrigger("knife"); // a second throw, cut short before its release at 0.25 s...
    engine.RunFor(0.2);
    EXPECT_EQ(counter->calls["IAmThrowingAnim"], 1);
    anim->SetTrigger("knife"); // ...by a third, which restarts the clip and releases once
    engine.RunFor(1.0);
    // The total is two, not three: the interrupted throw never got to its release.
    EXPECT_EQ(counter->calls["IAmThrowingAnim"], 2);
}

TEST_F(Character, DisablingStopsDrivingTheBonesAndHandsBodiesToTheSimulation) {
    RigidBody& limbBody = Bone("RightLeg").AddBehaviour<RigidBody>();
    // The body was added after the controller had been set up; switching off and on lets the
    // controller take over the bodies it finds when it is enabled.
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    EXPECT_TRUE(limbBody.IsDrivenByAnimation());
    anim->SetFloat("speed", 0.5f);
    engine.RunFor(0.3);
    anim->SetEnabled(false);
    EXPECT_FALSE(limbBody.IsDrivenByAnimation());
    // Letting go means more than no longer posing the limb: the body must go over to the physics
    // simulation.
    EXPECT_TRUE(limbBody.IsSimulated());
    // A body let go keeps the swing the pose gave it; held still here, only the controller could
    // turn the bone.
    limbBody.SetAngularVelocity(Vec3(0.0f));
    limbBody.SetVelocity(Vec3(0.0f));
    const Quat held = Bone("RightLeg").LocalRotation();
    const Vec3 placedBySomeoneElse{0.3f, -1.0f, 0.0f};
    // This arm has no body of its own, so nothing but the controller could move it from here.
    // Together with the leg it covers bones with and without physics.
    Bone("Body/LeftArm").SetLocalPosition(placedBySomeoneElse);
    engine.RunFor(0.5);
    EXPECT_EQ(Bone("RightLeg").LocalRotation(), held)
        << "a disabled controller leaves the pose alone";
    EXPECT_EQ(Bone("Body/LeftArm").LocalPosition(), placedBySomeoneElse);
    anim->SetEnabled(true);
    engine.RunFor(0.5);
    // Half a second at walking speed must have turned the leg away from the held pose, which shows
    // that enabling resumes the animation and does not just restore a flag.
    EXPECT_NE(Bone("RightLeg").LocalRotation(), held) << "driving again after enabling";
}

TEST_F(Character, UnknownAndMistypedParametersAreIgnoredWithOneLogLine) {
    // The same wrong name is used twice on purpose: the count below must still be one, so that
    // code setting a parameter every frame cannot flood the log.
    anim->SetFloat("sped", 1.0f);
    anim->SetFloat("sped", 2.0f);
    anim->SetBool("speed", true);
    // The bool written to this float parameter must not have been converted to 1.
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 0.0f);
    // Reading an unknown parameter answers false and is logged in the same way as writing one.
    EXPECT_FALSE(anim->GetBool("jump"));
    const auto& lines = engine.GetLog().InfoLines();
    const std::string who = anim->Describe();
    // The count matches whole lines, so the wording of the message is fixed by this test as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "anim: " + who + " has no parameter 'sped'; ignored"),
              1);
    EXPECT_TRUE(engine.GetLog().HasInfo("anim: " + who +
                                        ": parameter 'speed' is a float, not a bool; ignored"));
    EXPECT_TRUE(engine.GetLog().HasInfo("anim: " + who + " has no parameter 'jump'; ignored"));
}

class Overlay : public ::testing::Test {
protected:
    Overlay() {
        ContentErrors errors;
        ReadControllerText(ReadFixture("Shadow.asset.json"), "Shadow.asset.json", asset, errors);
        EXPECT_TRUE(errors.empty()) << FormatErrors(errors);
        group.alpha = 0.0f;
        // Records the alpha at the very moment of the call, which shows whether the last pose was
        // applied before the event fired or only after it.
        counter.onCall = [this](const std::string& name) { alphaAtCall[name] = group.alpha; };
        anim.SetController(AssetRef<AnimationControllerAsset>(asset));
    }
    Engine engine{QuietEngineConfig()};
    StoredAsset<AnimationControllerAsset> asset{"Shadow"};
    SceneObject& overlay = engine.CreateObject("Shadow");
    CanvasGroup& group = overlay.AddBehaviour<CanvasGroup>();
    // The two operations that the ends of the covering and uncovering fades call; the names must
    // match the events in the asset.
    OperationCounter& counter = overlay.AddBehaviour<OperationCounter>(
        std::vector<std::string>{"ToShadowDone", "OnShadowEnd"});
    AnimationController& anim = overlay.AddBehaviour<AnimationController>();
    std::map<std::string, float> alphaAtCall;
};

TEST_F(Overlay, CoveringAndUncoveringFireTheirEndEvents) {
    engine.RunFor(0.5);
    // Has to come before the lookups below: reading a count with square brackets adds a zero
    // entry, after which the map is no longer empty.
    EXPECT_TRUE(counter.calls.empty());
    anim.SetBool("shadow", true);
    engine.RunFor(0.25);
    // The fade lasts 0.5 s, so a quarter of a second gives about 0.5; the further 0.3 s then carry
    // it past the end.
    EXPECT_NEAR(group.alpha, 0.5f, 0.05f) << "half way through the covering fade";
    EXPECT_EQ(counter.calls["ToShadowDone"], 0);
    engine.RunFor(0.3);
    EXPECT_EQ(counter.calls["ToShadowDone"], 1);
    EXPECT_FLOAT_EQ(alphaAtCall["ToShadowDone"], 1.0f) << "the event comes with the last frame";
    engine.RunFor(1.0);
    EXPECT_EQ(counter.calls["ToShadowDone"], 1) << "holding the cover fires nothing more";

    anim.SetBool("shadow", false);
    engine.RunFor(0.6);
    EXPECT_EQ(counter.calls["OnShadowEnd"], 1);
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    // The closing event has to wait until the overlay is fully clear, just as the other waits for
    // full cover.
    EXPECT_FLOAT_EQ(alphaAtCall["OnShadowEnd"], 0.0f);

    anim.SetBool("shadow", true); // and again, for the next level load
    engine.RunFor(0.6);
    EXPECT_EQ(counter.calls["ToShadowDone"], 2);
}

TEST_F(Overlay, UnscaledControllersFadeWhileTimeIsFrozen) {
    engine.GetTime().SetTimeScale(0.0f);
    anim.SetBool("shadow", true);
    engine.RunFor(1.0);
    EXPECT_EQ(counter.calls["ToShadowDone"], 0) << "game time stands still";
    // The bool stays set from before, so changing the clock alone is enough to let the fade run,
    // even though the time scale is still zero.
    anim.unscaledTime = true;
    engine.RunFor(0.6);
    EXPECT_EQ(counter.calls["ToShadowDone"], 1);
}

TEST(GenericClips, PulseAndSpinLoop) {
    Engine engine{QuietEngineConfig()};
    StoredAsset<AnimationControllerAsset> asset{"Pulse"};
    ContentErrors errors;
    ReadControllerText(ReadFixture("Pulse.asset.json"), "Pulse.asset.json", asset, errors);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    SceneObject& frame = engine.CreateObject("Frame");
    SceneObject& icon = engine.CreateObject("Icon", &frame);
    // A rest scale other than 1 tells multiplying from replacing: a key of 1.1 gives 2.2 here, and
    // 1.2 gives 2.4.
    icon.SetLocalScale(Vec3(2.0f));
    frame.AddBehaviour<AnimationController>().SetController(
        AssetRef<AnimationControllerAsset>(asset));
    struct Sample {
        double at;
        float scale;
        float spinDegrees;
    };
    double now = 0.0;
    // Times are counted from the start, so the runs between them last 0.25, 0.25 and 1.25 s. The
    // icon turns 360 degrees a second: at 1.75 s it has turned 630, which reads as 270 in the
    // second loop.
    for (const Sample& s :
         std::vector<Sample>{{0.25, 2.2f, 90.0f}, {0.5, 2.4f, 180.0f}, {1.75, 2.2f, 270.0f}}) {
        engine.RunFor(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_NEAR(icon.LocalScale().x, s.scale, 0.02f) << "scale keys multiply the rest scale";
        EXPECT_NEAR(icon.LocalEulerAngles().z, s.spinDegrees, 2.0f);
    }
}

TEST(GenericClips, EventsOfAVeryShortLoopFireEveryFrameWithABoundedCount) {
    // 1e-30 s: a frame passes more cycles than a 64-bit integer counts.
    Engine engine{QuietEngineConfig()};
    StoredAsset<AnimationControllerAsset> asset{"Tick"};
    ContentErrors errors;
    // One frame divided by this length is about 1.7e28 cycles, while a signed 64-bit integer ends
    // near 9.2e18, so the number of passes cannot simply be converted and looped over.
    ReadControllerText(R"({"fields": {"clips": [{"name": "Tick", "length": 1e-30, "loop": true,
                                                 "events": [{"time": 0, "operation": "Tick"}]}],
                                      "states": [{"name": "S", "clip": "Tick"}]}})",
                       "Tick.asset.json", asset, errors);
    ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    SceneObject& object = engine.CreateObject("Ticker");
    auto& counter = object.AddBehaviour<OperationCounter>(std::vector<std::string>{"Tick"});
    object.AddBehaviour<AnimationController>().SetController(
        AssetRef<AnimationControllerAsset>(asset));
    for (int frame = 1; frame <= 3; ++frame) {
        const int before = counter.calls["Tick"];
        engine.Frame(Dt);
        EXPECT_GT(counter.calls["Tick"], before) << "frame " << frame;
        // The limit applies to the calls of a single frame, so the count from before the frame is
        // subtracted.
        EXPECT_LE(counter.calls["Tick"] - before, 1001) << "frame " << frame;
    }
}

TEST(ControllerAssets, BadNamesAreReportedAtLoadWithTheirMember) {
    // The pointer is a JSON pointer into the whole document, which is why each starts with /fields
    // although the text in a row holds only what lies below it.
    struct Case {
        const char* name;
        const char* fields;
        const char* pointer;
        const char* message;
    };
    // Every row may contain just one mistake, as exactly one error is expected. Where two entries
    // clash, the later one is named: the key at index 1, the second parameter. The locomotion row
    // shows that the blend parameter defaults to 'speed' when the clip names none.
    const std::vector<Case> cases{
        {"unknown parameter in a condition",
         R"({"parameters": [{"name": "speed"}], "clips": [{"name": "A"}], "states": [{"name": "S", "clip": "A"}],
             "transitions": [{"from": "S", "to": "S", "conditions": [{"parameter": "sped", "kind": "Greater"}]}]})",
         "/fields/transitions/0/conditions/0/parameter", "unknown parameter 'sped'"},
        {"unknown clip", R"({"clips": [{"name": "A"}], "states": [{"name": "S", "clip": "B"}]})",
         "/fields/states/0/clip", "unknown clip 'B'"},
        {"unknown state", R"({"clips": [{"name": "A"}], "states": [{"name": "S", "clip": "A"}],
             "transitions": [{"from": "T", "to": "S", "atEnd": true}]})",
         "/fields/transitions/0/from", "unknown state 'T'"},
        {"condition of the wrong kind",
         R"({"parameters": [{"name": "shadow", "kind": "Bool"}], "clips": [{"name": "A"}], "states": [{"name": "S", "clip": "A"}],
             "transitions": [{"from": "*", "to": "S", "conditions": [{"parameter": "shadow", "kind": "Trigger"}]}]})",
         "/fields/transitions/0/conditions/0/kind", "does not fit parameter 'shadow' (a bool)"},
        {"locomotion without its float",
         R"({"clips": [{"name": "Walk", "kind": "Locomotion"}], "states": [{"name": "S", "clip": "Walk"}]})",
         "/fields/clips/0/locomotion/blendParameter",
         "expected the name of a float parameter, got 'speed'"},
        {"event past the end",
         R"({"clips": [{"name": "A", "length": 0.5, "events": [{"time": 0.7, "operation": "X"}]}],
             "states": [{"name": "S", "clip": "A"}]})",
         "/fields/clips/0/events/0/time", "expected a time within the clip (0 to 0.5 s), got 0.7"},
        {"keys out of order",
         R"({"clips": [{"name": "A", "tracks": [{"keys": [{"time": 0.5}, {"time": 0.2}]}]}],
             "states": [{"name": "S", "clip": "A"}]})",
         "/fields/clips/0/tracks/0/keys/1/time", "keys must be in time order"},
        {"no states", R"({})", "/fields/states", "at least one state"},
        {"duplicate parameter",
         R"({"parameters": [{"name": "a"}, {"name": "a"}], "clips": [{"name": "A"}],
             "states": [{"name": "S", "clip": "A"}]})",
         "/fields/parameters/1/name", "parameter 'a' is defined twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredAsset<AnimationControllerAsset> asset{"Bad"};
        ContentErrors errors;
        ReadControllerText(std::string(R"({"type": "AnimationController", "fields": )") + c.fields +
                               "}",
                           "bad.asset.json", asset, errors);
        // An assertion rather than an expectation, because the lines below read the first error
        // and would be out of bounds on an empty list.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "bad.asset.json");
        EXPECT_EQ(errors[0].pointer, c.pointer);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

} // namespace
} // namespace engine::testing
