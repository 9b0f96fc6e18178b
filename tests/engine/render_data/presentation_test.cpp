// The presentation: its clock holds and slows only the frames a window paces, its looks follow
// the objects they are on and fade on their own, and nothing it does reaches the game's clocks
// or its random source.
#include "engine/core/engine.h"
#include "engine/render_data/presentation.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

constexpr float Dt = 1.0f / 60.0f;

/// Paces `count` frames of `frame` seconds; the game seconds they gave.
double PaceFrames(Presentation& shown, int count, float frame) {
    // Summed in double so that rounding does not pile up over many short frames.
    double game = 0.0;
    for (int i = 0; i < count; ++i)
        game += shown.Pace(frame);
    return game;
}

TEST(PresentationClock, AHoldAndASlowMotionTakeTheirShareOfTheGamesTimeAtAnyFrameRate) {
    // 1.2 s of real time: a 0.065 s hold, then 0.6 s at 0.3, 0.15 s easing back, 0.385 s at 1.
    constexpr double expected = 0.6 * 0.3 + 0.15 * 0.65 + (1.2 - 0.065 - 0.75);
    // The expected game time is 0.18 + 0.0975 + 0.385 = 0.6625 s; easing from 0.3 to 1 averages
    // 0.65. Each rate divides by 5, so 0.2 s is a whole number of frames: 30, 12 and 5.
    for (const int perSecond : {150, 60, 25}) {
        SCOPED_TRACE(perSecond);
        const float frame = 1.0f / static_cast<float>(perSecond);
        Engine engine{QuietEngineConfig()};
        // No engine frame runs in this test, so only the Pace() calls move this clock.
        Presentation shown(engine);
        shown.HitStop(0.065f);
        shown.SlowMotion(0.3f, 0.6f); // comes after the hold
        EXPECT_EQ(shown.GameRate(), 0.0f);
        // Even the longest frame, 0.04 s, fits inside the 0.065 s hold, so it gives no game time.
        EXPECT_EQ(shown.Pace(frame), 0.0f) << "the picture holds";
        const int fifth = perSecond / 5; // frames in 0.2 s
        // One frame has been paced already, so this reaches 0.2 s: past the hold and well inside
        // the slow motion, which lasts until 0.665 s.
        double game = PaceFrames(shown, fifth - 1, frame);
        EXPECT_FLOAT_EQ(shown.GameRate(), 0.3f);
        EXPECT_GT(shown.SlowMotionShare(), 0.99f);
        // Another full second brings the total to 1.2 s, beyond the end of the easing at 0.815 s.
        game += PaceFrames(shown, 5 * fifth, frame);
        EXPECT_NEAR(game, expected, 3e-3);
        EXPECT_EQ(shown.GameRate(), 1.0f);
        EXPECT_EQ(shown.SlowMotionShare(), 0.0f);
    }
}

TEST(PresentationClock, AHoldEndingInsideAFrameGivesThatFrameTheRest) {
    Engine engine{QuietEngineConfig()};
    Presentation shown(engine);
    shown.HitStop(0.05f);
    EXPECT_EQ(shown.Pace(0.04f), 0.0f);
    // The hold has 0.01 s left, so this frame of 0.04 s passes on the other 0.03 s.
    EXPECT_NEAR(shown.Pace(0.04f), 0.03f, 1e-6f);
    // A second, shorter hold asked for meanwhile does not cut the first one short.
    shown.HitStop(0.1f);
    shown.HitStop(0.02f);
    // 0.2 s of frames less the 0.1 s hold leave 0.1. Holds that added up would leave 0.08, and a
    // replaced one 0.18.
    EXPECT_NEAR(PaceFrames(shown, 20, 0.01f), 0.1, 1e-5);
}

TEST(PresentationClock, SwitchedOffItPacesNothingAndTakesNoReports) {
    Engine engine{QuietEngineConfig()};
    Presentation shown(engine);
    SceneObject& body = engine.CreateObject("Enemy");
    shown.HitStop(1.0f); // a hold already running ends with the switch
    // Ends the running hold as well, so Pace() below hands the frame time back unchanged.
    shown.SetEnabled(false);
    shown.HitStop(1.0f);
    shown.SlowMotion(0.3f, 1.0f);
    shown.Shake(1.0f);
    shown.Flash(body);
    shown.WindUp(body, nullptr, 1.0f);
    shown.FloatText(Vec3(0.0f), "+5");
    shown.Trail(body, Vec3(0.0f));
    EXPECT_EQ(shown.Pace(Dt), Dt);
    // Only the HitStop from before the switch counts; the seven calls after it are dropped.
    EXPECT_EQ(shown.ReportsTaken(), 1);
    EXPECT_EQ(shown.ShakeStrength(), 0.0f);
    EXPECT_EQ(shown.LookOf(body).overlay.a, 0.0f);
    EXPECT_EQ(shown.Threat(), 0.0f);
    EXPECT_TRUE(shown.Texts().empty());
}

TEST(Presentation, NeverMovesTheGamesClockNorDrawsFromItsRandomSource) {
    // Two engines of one seed run the same frames; one of them shows every effect there is.
    Engine plain{QuietEngineConfig()};
    Engine shownEngine{QuietEngineConfig()};
    Presentation& shown = shownEngine.AddModule<Presentation>();
    SceneObject& body = shownEngine.CreateObject("Enemy");
    SceneObject& arm = shownEngine.CreateObject("RightArm");
    arm.SetParent(&body, false);
    // Both engines are driven by Frame() with the same step. Holds and slow motion act only
    // through Pace(), which is not called here, so the two game clocks must agree exactly.
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) {
            shown.HitStop(0.065f);
            shown.SlowMotion(0.3f, 0.6f);
            shown.Shake(0.5f);
            shown.Flash(body);
            shown.FlashAt(Vec3(0.0f), 1.0f);
            shown.FloatText(Vec3(0.0f, 2.0f, 0.0f), "+110");
        }
        shown.WindUp(body, &arm, static_cast<float>(frame) / 120.0f);
        shown.Trail(arm, Vec3(0.0f, 0.0f, static_cast<float>(frame)));
        (void)shown.ShakeOffset();
        plain.Frame(Dt);
        shownEngine.Frame(Dt);
    }
    // Twelve rounds of six calls and two more in each of 120 frames make 312 calls, so the effects
    // really were at work during the comparison.
    EXPECT_GT(shown.ReportsTaken(), 200);
    EXPECT_EQ(shownEngine.GetTime().GameTime(), plain.GetTime().GameTime());
    EXPECT_EQ(shownEngine.GetTime().TimeScale(), 1.0f);
    // One extra draw by the presentation would shift the sequence and make the next bits differ.
    EXPECT_EQ(shownEngine.GetRandom().NextBits(), plain.GetRandom().NextBits());
    // Unpaced, its own clock follows the engine's frames.
    EXPECT_NEAR(shown.Now(), 120.0 * Dt, 1e-6);
}

TEST(Presentation, LooksSitOnTheStruckObjectAndBelowItAndFadeOnTheirOwn) {
    Engine engine{QuietEngineConfig()};
    Presentation& shown = engine.AddModule<Presentation>();
    SceneObject& body = engine.CreateObject("Hostage");
    SceneObject& head = engine.CreateObject("Head");
    // Makes the head a child of the body, so a look reported for the body has to reach it through
    // the parent.
    head.SetParent(&body, false);
    SceneObject& bystander = engine.CreateObject("Bystander");

    shown.Flash(body);
    // The flash has aged by one frame when it is read, hence a bound below full strength.
    engine.Frame(Dt);
    const Colour flash = shown.LookOf(head).overlay;
    EXPECT_GT(flash.a, 0.8f);
    EXPECT_GT(flash.g, 0.95f) << "a flash is white";
    EXPECT_EQ(shown.LookOf(bystander).overlay.a, 0.0f);
    engine.RunFor(0.12, Dt);
    EXPECT_EQ(shown.LookOf(head).overlay.a, 0.0f) << "a flash lasts a few frames";

    shown.FlashAt(Vec3(0.0f, 1.0f, 0.0f), 1.0f);
    // The flash reaches 1 unit: a point 0.5 away is still bright, one 1.5 away gets nothing.
    EXPECT_GT(shown.FlashAtPoint(Vec3(0.5f, 1.0f, 0.0f)), 0.9f);
    EXPECT_EQ(shown.FlashAtPoint(Vec3(1.5f, 1.0f, 0.0f)), 0.0f);
}

TEST(Presentation, AWindUpReddensRaisesTheArmAndRedsTheEdgeUntilItIsNoLongerReported) {
    Engine engine{QuietEngineConfig()};
    Presentation& shown = engine.AddModule<Presentation>();
    SceneObject& body = engine.CreateObject("Enemy");
    SceneObject& arm = engine.CreateObject("RightArm");
    arm.SetParent(&body, false);

    // The last argument is the share of the strike time that has passed, from 0 to 1; the overlay
    // and the threat grow with it.
    shown.WindUp(body, &arm, 0.25f);
    engine.Frame(Dt);
    const float early = shown.LookOf(arm).overlay.a;
    const float earlyThreat = shown.Threat();
    shown.WindUp(body, &arm, 1.0f);
    engine.Frame(Dt);
    EXPECT_GT(shown.LookOf(arm).overlay.a, early) << "the red grows over the strike time";
    EXPECT_GT(shown.Threat(), earlyThreat);
    EXPECT_LT(shown.LookOf(arm).overlay.g, 0.2f) << "a wind-up is red";
    EXPECT_NE(shown.RaiseOf(arm), IdentityRotation);
    EXPECT_EQ(shown.RaiseOf(body), IdentityRotation) << "only the arm is raised";

    // A wind-up has no end call. It lasts only while it is reported, so 0.3 s of silence must
    // clear the red, the threat and the raised arm.
    engine.RunFor(0.3, Dt); // no longer reported: out of reach, or dead
    EXPECT_EQ(shown.Threat(), 0.0f);
    EXPECT_EQ(shown.LookOf(arm).overlay.a, 0.0f);
    EXPECT_EQ(shown.RaiseOf(arm), IdentityRotation);
}

TEST(Presentation, ShakesAddUpToTheFullAndDieAwayTextsAndTrailsGoWithTheirTime) {
    Engine engine{QuietEngineConfig()};
    Presentation& shown = engine.AddModule<Presentation>();
    shown.Shake(0.3f);
    const float kill = shown.ShakeStrength();
    // 0.3 and 1.0 would add up to 1.3, which is cut to 1.
    shown.Shake(1.0f);
    EXPECT_GT(shown.ShakeStrength(), kill);
    EXPECT_EQ(shown.ShakeStrength(), 1.0f) << "never beyond the full shake";
    EXPECT_LE(glm::length(shown.ShakeOffset()), shown.Def().shakeOffsetUnits + 1e-6f);

    SceneObject& knife = engine.CreateObject("Knife");
    shown.Trail(knife, Vec3(0.0f));
    shown.FloatText(Vec3(0.0f), "+110");
    engine.Frame(Dt);
    // Reported a frame after the first point, so the two have different times and their order can
    // be checked.
    shown.Trail(knife, Vec3(0.0f, 0.0f, 1.4f));
    int trails = 0;
    std::size_t points = 0;
    // The callback runs once for each living trail, so the counters also show that both points
    // joined a single trail.
    shown.ForEachTrail([&](const std::vector<TrailPoint>& p) {
        ++trails;
        points = p.size();
        EXPECT_LT(p.front().at, p.back().at) << "oldest first";
    });
    EXPECT_EQ(trails, 1);
    EXPECT_EQ(points, 2u);
    ASSERT_EQ(shown.Texts().size(), 1u);
    EXPECT_GT(shown.AgeOf(shown.Texts().front()), 0.0f);

    // Longer than the shake, the text and the trail last, with no new reports to renew them.
    engine.RunFor(1.1, Dt);
    EXPECT_EQ(shown.ShakeStrength(), 0.0f);
    EXPECT_EQ(shown.ShakeOffset(), Vec3(0.0f));
    EXPECT_TRUE(shown.Texts().empty());
    // The callback fails the test if it runs at all, so no trail may be left to visit.
    shown.ForEachTrail([&](const std::vector<TrailPoint>&) { ADD_FAILURE() << "trail left"; });
}

} // namespace
} // namespace engine
