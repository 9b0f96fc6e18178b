// Routine waits and their phases of the frame.
#include "recorder.h"

#include <gtest/gtest.h>

namespace engine::testing {
namespace {

// Steps an engine frame by frame with a fixed delta and checks when suspended routines come back.
// Most tests share a fixture holding one engine, one object and one Waiter, whose coroutines
// record their progress in counters, a frame list or a journal. A test hands a coroutine to
// StartRoutine, calls engine.Frame or RunFor, then compares what was recorded. StartRoutine
// already runs the body up to its first wait, so whatever precedes that wait is visible before any
// frame has run.
constexpr float Dt = 1.0f / 60.0f;

// Counts how often each kind of wait came back, and at which frame.
class Waiter : public Behaviour {
public:
    int resumes = 0;
    int* alsoCount = nullptr; // survives the behaviour, for tests that destroy it
    std::vector<std::uint64_t> frames;
    bool finished = false;

    // Each pass makes one wait and then counts it, so resumes equals the number of waits that have
    // ended. The loop has no exit of its own for real waits: the routine must be stopped from
    // outside or go with its object.
    Routine Loop(RoutineWait wait, double seconds) {
        for (;;) {
            switch (wait) {
            case RoutineWait::NextFrame:
                co_await NextFrame{};
                break;
            case RoutineWait::NextPhysicsStep:
                co_await NextPhysicsStep{};
                break;
            case RoutineWait::GameSeconds:
                co_await GameSeconds{seconds};
                break;
            case RoutineWait::RealSeconds:
                co_await RealSeconds{seconds};
                break;
            case RoutineWait::EndOfFrame:
                co_await EndOfFrame{};
                break;
            // Leaves before the counting below, so resumes stays 0 for this value.
            case RoutineWait::None:
                co_return;
            }
            ++resumes;
            if (alsoCount) ++*alsoCount;
            // Read after the wait has ended, so it is the frame of the resume, not the frame in
            // which the wait began.
            frames.push_back(GetTime().FrameCount());
        }
    }
    Routine Once(double seconds) {
        co_await GameSeconds{seconds};
        finished = true;
    }
    Routine Outer(Journal& journal) {
        journal.push_back("outer begins");
        co_await Inner(journal);
        journal.push_back("outer ends");
    }
    // Suspends once, so Outer cannot write its last entry until a frame has run.
    Routine Inner(Journal& journal) {
        journal.push_back("inner begins");
        co_await NextFrame{};
        journal.push_back("inner ends");
    }
};

class Routines : public ::testing::Test {
protected:
    Journal journal; // outlives the engine, whose teardown still writes to it
    Engine engine{QuietEngineConfig()};
    // Both references point to things made through the engine, so the engine member has to be
    // declared before them.
    SceneObject& object = engine.CreateObject("Holder");
    Waiter& waiter = object.AddBehaviour<Waiter>();
};

struct WaitCase {
    const char* name;
    RoutineWait wait;
    double seconds;
    float timeScale;
    int frames;
    // Resumes expected after all the frames together. For 0.25 s, one wait spans 15 frames of 1/60
    // s, which gives 60 / 15 = 4. For physics at scale 0.5, 1 s of real time is 0.5 s of game
    // time, or 25 steps of 0.02 s.
    int expectedResumes;
};

class RoutineWaits : public Routines, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumeAsOftenAsTheirPhaseAllows) {
    const WaitCase& c = GetParam();
    // Set before the routine starts, so the first wait already runs at this scale.
    engine.GetTime().SetTimeScale(c.timeScale);
    waiter.StartRoutine(waiter.Loop(c.wait, c.seconds));
    for (int i = 0; i < c.frames; ++i)
        engine.Frame(Dt);
    EXPECT_EQ(waiter.resumes, c.expectedResumes);
}

// 60 frames of 1/60 s = 1 s of real time; at scale 1 that is 50 physics steps of 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineWaits,
    ::testing::Values(WaitCase{"NextFrameEveryFrame", RoutineWait::NextFrame, 0, 1, 60, 60},
                      WaitCase{"NextFrameAtScaleZero", RoutineWait::NextFrame, 0, 0, 60, 60},
                      WaitCase{"PhysicsOncePerStep", RoutineWait::NextPhysicsStep, 0, 1, 60, 50},
                      WaitCase{"PhysicsHalfSpeed", RoutineWait::NextPhysicsStep, 0, 0.5f, 60, 25},
                      WaitCase{"PhysicsNeverAtScaleZero", RoutineWait::NextPhysicsStep, 0, 0, 60,
                               0},
                      WaitCase{"GameSecondsRun", RoutineWait::GameSeconds, 0.25, 1, 60, 4},
                      WaitCase{"GameSecondsStandStill", RoutineWait::GameSeconds, 0.25, 0, 60, 0},
                      WaitCase{"RealSecondsAtScaleZero", RoutineWait::RealSeconds, 0.25, 0, 60, 4},
                      WaitCase{"EndOfFrameEveryFrame", RoutineWait::EndOfFrame, 0, 1, 60, 60}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routines, AWaitLastsAtLeastUntilTheNextFrame) {
    engine.Frame(Dt);
    // Started after frame 1, a wait of zero seconds ends in frame 2 rather than at once. The wait
    // begun in frame 2 then ends in frame 3, so a zero wait cannot spin inside a single frame.
    waiter.StartRoutine(waiter.Loop(RoutineWait::GameSeconds, 0.0));
    engine.Frame(Dt);
    engine.Frame(Dt);
    EXPECT_EQ(waiter.frames, (std::vector<std::uint64_t>{2, 3}));
}

TEST_F(Routines, EndOfFrameComesAfterEveryAfterFrameStep) {
    // The recorder sits on a different object, so the order is checked across objects and not just
    // within one.
    auto& recorder = engine.CreateObject("Other").AddBehaviour<Recorder>(journal, "r");
    struct EndMarker : Behaviour {
        Journal* journal = nullptr;
        Routine Mark() {
            for (;;) {
                co_await EndOfFrame{};
                journal->push_back("end of frame");
            }
        }
    };
    auto& marker = object.AddBehaviour<EndMarker>();
    marker.journal = &journal;
    marker.StartRoutine(marker.Mark());
    (void)recorder;
    // Drops what the recorder wrote while it was being added, leaving only the hooks of the coming
    // frame.
    journal.clear();
    engine.Frame(Dt);
    EXPECT_EQ(journal, (Journal{"r:start", "r:frame", "r:after", "end of frame"}));
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
    // Both routines begin inside this call; it returns once Inner suspends.
    waiter.StartRoutine(waiter.Outer(journal));
    EXPECT_EQ(journal, (Journal{"outer begins", "inner begins"}));
    // One frame is enough for both ends: Outer goes on in the same frame in which Inner finishes.
    engine.Frame(Dt);
    EXPECT_EQ(journal, (Journal{"outer begins", "inner begins", "inner ends", "outer ends"}));
}

// Nested routines start and end through the scheduler's loop, not by one coroutine resuming the
// next, so a deep chain needs neither tail calls nor a deep stack (the web build has neither).
TEST(RoutineNesting, AChainOfAHundredThousandNestedRoutinesStartsWaitsAndUnwindsInOrder) {
    struct Diver : Behaviour {
        int unwound = 0;
        bool atTheBottom = false;
        // Levels 100000 down to 1 each add one to unwound, while level 0 only waits, so the final
        // count equals Depth exactly.
        Routine Dive(int depth) {
            if (depth == 0) {
                atTheBottom = true;
                co_await NextFrame{};
                co_return;
            }
            co_await Dive(depth - 1);
            ++unwound; // the inner one has ended: only then does this one go on
        }
    };
    Engine engine(QuietEngineConfig());
    auto& diver = engine.CreateObject("Diver").AddBehaviour<Diver>();
    constexpr int Depth = 100000;
    const RoutineId id = diver.StartRoutine(diver.Dive(Depth));
    // The whole descent happens within StartRoutine, before any frame.
    EXPECT_TRUE(diver.atTheBottom);
    EXPECT_EQ(diver.unwound, 0);
    EXPECT_TRUE(engine.Routines().IsRunning(id));
    engine.Frame(Dt);
    EXPECT_EQ(diver.unwound, Depth);
    EXPECT_FALSE(engine.Routines().IsRunning(id));
}

TEST_F(Routines, RoutineStopsWithItsObject) {
    struct Case {
        const char* what;
        std::function<void(SceneObject&, Waiter&, RoutineId)> end;
        int resumesAfter; // a destroyed object lives, and its routines run, to the frame's end
    };
    const Case cases[] = {
        {"stopped", [](SceneObject&, Waiter& w, RoutineId id) { w.StopRoutine(id); }, 1},
        {"stop all", [](SceneObject&, Waiter& w, RoutineId) { w.StopAllRoutines(); }, 1},
        {"deactivated", [](SceneObject& o, Waiter&, RoutineId) { o.SetActive(false); }, 1},
        {"destroyed", [](SceneObject& o, Waiter&, RoutineId) { o.Destroy(); }, 2},
    };
    for (const Case& c : cases) {
        SceneObject& holder = engine.CreateObject(c.what);
        Waiter& w = holder.AddBehaviour<Waiter>();
        // The routine holds this counter's address, so it must be over before the pass ends; the
        // IsRunning check below confirms that.
        int resumes = 0;
        w.alsoCount = &resumes;
        const RoutineId id = w.StartRoutine(w.Loop(RoutineWait::NextFrame, 0));
        engine.Frame(Dt);
        ASSERT_EQ(resumes, 1) << c.what;
        c.end(holder, w, id);
        // Two frames, because one would not tell a last resume from a routine that keeps going.
        // The destroyed case goes from 1 to 2 in the first and must stay at 2 in the second.
        engine.Frame(Dt);
        engine.Frame(Dt);
        EXPECT_EQ(resumes, c.resumesAfter) << c.what;
        EXPECT_FALSE(engine.Routines().IsRunning(id)) << c.what;
    }
}

TEST_F(Routines, ARoutineCanDeactivateItsOwnObject) {
    struct SelfStopper : Behaviour {
        int after = 0;
        Routine Run() {
            co_await NextFrame{};
            Object().SetActive(false); // stops this very routine once it suspends
            // The stop takes effect at this suspension, so the increment below is not reached.
            co_await NextFrame{};
            ++after;
        }
    };
    auto& s = object.AddBehaviour<SelfStopper>();
    s.StartRoutine(s.Run());
    for (int i = 0; i < 3; ++i)
        engine.Frame(Dt);
    // Activating the object again must not revive the routine, hence three more frames before the
    // checks.
    object.SetActive(true);
    for (int i = 0; i < 3; ++i)
        engine.Frame(Dt);
    EXPECT_EQ(s.after, 0);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

TEST_F(Routines, DelayedCallsFireOnceInGameTime) {
    int calls = 0;
    waiter.CallAfter(0.1, [&] { ++calls; });
    // Changed after the call was booked: the delay follows game time as it passes, not the scale
    // at booking.
    engine.GetTime().SetTimeScale(0.0f);
    engine.RunFor(1.0);
    EXPECT_EQ(calls, 0);
    engine.GetTime().SetTimeScale(1.0f);
    // Ten times the delay, so a call that repeated would be counted more than once.
    engine.RunFor(1.0);
    EXPECT_EQ(calls, 1);
    waiter.CallAfter(0.1, [&] { ++calls; });
    waiter.CancelDelayedCalls();
    engine.RunFor(1.0);
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace engine::testing

namespace engine::testing {
namespace {

TEST(RoutineStart, ARoutineThatEndsAtOnceGivesNoId) {
    Engine engine(QuietEngineConfig());
    struct Quick : Behaviour {
        int runs = 0;
        Routine Done() {
            ++runs;
            co_return;
        }
    };
    auto& quick = engine.CreateObject("Quick").AddBehaviour<Quick>();
    const RoutineId id = quick.StartRoutine(quick.Done());
    // The body ran to its end inside StartRoutine, leaving nothing to stop or query, so the id is
    // unset.
    EXPECT_FALSE(id.IsSet());
    EXPECT_EQ(quick.runs, 1);
    EXPECT_EQ(engine.Routines().RunningCount(), 0u);
}

} // namespace
} // namespace engine::testing
