// Hook order, activation, deferred destruction and references.
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace engine::testing {
namespace {

// Drives an engine frame by frame and checks what it did from outside. The hook tests attach
// Recorder behaviours that append their hook calls to a shared journal, then compare it with the
// expected order, so a missing, extra or misplaced call shows. Refs tell when destruction has
// really happened, which is at the end of a frame rather than at the Destroy call. The tests at
// the end cover seeded random numbers, sign-in answers and modules made while a frame is running.
constexpr float Dt = 1.0f / 60.0f;

class Lifecycle : public ::testing::Test {
protected:
    Journal journal; // outlives the engine, whose teardown still writes to it
    Engine engine{QuietEngineConfig()};
};

TEST_F(Lifecycle, HooksRunInOrderFromCreationToDestruction) {
    SceneObject& object = engine.CreateObject("Hero");
    object.AddBehaviour<Recorder>(journal, "a");
    object.AddBehaviour<Recorder>(journal, "b");
    EXPECT_EQ(journal, (Journal{"a:created", "a:enabled", "b:created", "b:enabled"}));

    journal.clear();
    engine.Frame(Dt);
    // The frame goes phase by phase, not behaviour by behaviour: both starts, then both frames,
    // then both afters.
    EXPECT_EQ(journal, (Journal{"a:start", "b:start", "a:frame", "b:frame", "a:after", "b:after"}));

    journal.clear();
    object.SetActive(false);
    engine.Frame(Dt);
    object.SetActive(true);
    EXPECT_EQ(journal, (Journal{"a:disabled", "b:disabled", "a:enabled", "b:enabled"}));

    journal.clear();
    Ref<SceneObject> ref(object);
    object.Destroy();
    EXPECT_TRUE(ref.IsAlive()) << "destruction waits for the end of the frame";
    engine.Frame(Dt);
    EXPECT_EQ(journal, (Journal{"a:disabled", "b:disabled", "a:destroyed", "b:destroyed"}))
        << "an object destroyed before the frame takes no further steps";
    // Gone and empty are different states: this Ref had a target that was destroyed, while an
    // empty one has none.
    EXPECT_TRUE(ref.IsGone());
    EXPECT_FALSE(ref.IsEmpty());
}

TEST_F(Lifecycle, ObjectCreatedMidFrameStartsOnTheNextFrame) {
    SceneObject& spawner = engine.CreateObject("Spawner");
    auto& recorder = spawner.AddBehaviour<Recorder>(journal, "spawner");
    bool spawned = false;
    recorder.onFrame = [&] {
        if (spawned) return;
        spawned = true;
        engine.CreateObject("Late").AddBehaviour<Recorder>(journal, "late");
    };
    engine.Frame(Dt);
    // Late gets its creation hooks at once but misses the rest of this frame, even the after step
    // that runs later. Its start opens the next frame, ahead of spawner:frame.
    EXPECT_EQ(journal, (Journal{"spawner:created", "spawner:enabled", "spawner:start",
                                "spawner:frame", "late:created", "late:enabled", "spawner:after"}));
    journal.clear();
    engine.Frame(Dt);
    EXPECT_EQ(journal, (Journal{"late:start", "spawner:frame", "late:frame", "spawner:after",
                                "late:after"}));
}

TEST_F(Lifecycle, BehaviourOnInactiveObjectWaitsForActivation) {
    SceneObject& parent = engine.CreateObject("Screens");
    SceneObject& child = engine.CreateObject("Menu", &parent);
    // Done before AddBehaviour, since an active object would get created and enabled right away.
    // Here even those two wait for activation.
    parent.SetActive(false);
    child.AddBehaviour<Recorder>(journal, "menu");
    engine.Frame(Dt);
    EXPECT_TRUE(journal.empty());
    parent.SetActive(true);
    engine.Frame(Dt);
    EXPECT_EQ(journal,
              (Journal{"menu:created", "menu:enabled", "menu:start", "menu:frame", "menu:after"}));
}

TEST_F(Lifecycle, ActivityDeepInATreeFollowsEveryChangeAboveIt) {
    // Root/Mid/Leaf/Tip and a hidden root; each change is made above Tip, never to it, and Tip
    // must read it at once and take frame steps by it.
    SceneObject& root = engine.CreateObject("Root");
    SceneObject& mid = engine.CreateObject("Mid", &root);
    SceneObject& leaf = engine.CreateObject("Leaf", &mid);
    SceneObject& tip = engine.CreateObject("Tip", &leaf);
    SceneObject& hidden = engine.CreateObject("Hidden");
    hidden.SetActive(false);
    tip.AddBehaviour<Recorder>(journal, "tip");
    engine.Frame(Dt);

    struct Change {
        const char* what;
        std::function<void()> make;
        bool active;
    };
    // The rows build on one another, so their order matters. Mid stays inactive from the third row
    // to the fifth: moving Leaf to Root makes Tip active, moving it back makes it inactive, and
    // Mid's return in the sixth row restores it.
    const Change changes[] = {
        {"the root deactivated", [&] { root.SetActive(false); }, false},
        {"the root back", [&] { root.SetActive(true); }, true},
        {"the middle deactivated", [&] { mid.SetActive(false); }, false},
        {"the leaf moved out from under it", [&] { leaf.SetParent(&root); }, true},
        {"the leaf moved back under it", [&] { leaf.SetParent(&mid); }, false},
        {"the middle back", [&] { mid.SetActive(true); }, true},
        {"the leaf moved under a hidden root", [&] { leaf.SetParent(&hidden); }, false},
        {"the leaf made a root", [&] { leaf.SetParent(nullptr); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_EQ(tip.ActiveInHierarchy(), change.active);
        journal.clear();
        engine.Frame(Dt);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "tip:frame"), change.active ? 1 : 0)
            << ::testing::PrintToString(journal);
    }
}

TEST_F(Lifecycle, HookBatchDefersHooksUntilTheTreeIsBuilt) {
    {
        // Holds back hooks until the scope closes. Without it root's hooks would run before Child
        // exists; with it they run in creation order once the tree is complete.
        Engine::HookBatch batch(engine);
        SceneObject& root = engine.CreateObject("Root");
        root.AddBehaviour<Recorder>(journal, "root");
        engine.CreateObject("Child", &root).AddBehaviour<Recorder>(journal, "child");
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal, (Journal{"root:created", "root:enabled", "child:created", "child:enabled"}));
}

TEST_F(Lifecycle, DisabledBehaviourSkipsStepsButKeepsCreation) {
    SceneObject& object = engine.CreateObject("Object");
    auto& recorder = object.AddBehaviour<Recorder>(journal, "r");
    recorder.SetEnabled(false);
    engine.Frame(Dt);
    // The enabled entry is there because AddBehaviour ran that hook before SetEnabled(false). The
    // start hook is not lost: it waits for the first frame in which the behaviour is enabled, as
    // the second half shows.
    EXPECT_EQ(journal, (Journal{"r:created", "r:enabled", "r:disabled"}));
    journal.clear();
    recorder.SetEnabled(true);
    engine.Frame(Dt);
    EXPECT_EQ(journal, (Journal{"r:enabled", "r:start", "r:frame", "r:after"}));
}

TEST_F(Lifecycle, DelayedDestructionCountsGameTime) {
    Ref<SceneObject> weapon(engine.CreateObject("Knife"));
    weapon->Destroy(0.5);
    engine.GetTime().SetTimeScale(0.0f);
    engine.RunFor(2.0);
    EXPECT_TRUE(weapon.IsAlive()) << "game time stands still at time scale 0";
    engine.GetTime().SetTimeScale(1.0f);
    // Only scaled time counts: 2 s at scale 0 add nothing, 0.45 s falls short of the 0.5 s delay,
    // and 0.1 s more makes 0.55 s and passes it.
    engine.RunFor(0.45);
    EXPECT_TRUE(weapon.IsAlive());
    engine.RunFor(0.1);
    EXPECT_TRUE(weapon.IsGone());
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildrenAndBehaviourRefs) {
    SceneObject& parent = engine.CreateObject("Enemy");
    SceneObject& gun = engine.CreateObject("Gun", &parent);
    Ref<Recorder> gunBehaviour(gun.AddBehaviour<Recorder>(journal, "gun"));
    Ref<SceneObject> gunRef(gun);
    parent.Destroy();
    engine.Frame(Dt);
    EXPECT_TRUE(gunRef.IsGone());
    EXPECT_TRUE(gunBehaviour.IsGone());
    EXPECT_EQ(journal.back(), "gun:destroyed");
}

TEST_F(Lifecycle, DestroyingOneBehaviourLeavesItsObject) {
    SceneObject& object = engine.CreateObject("Crate");
    Ref<Recorder> a(object.AddBehaviour<Recorder>(journal, "a"));
    object.AddBehaviour<Recorder>(journal, "b");
    engine.Destroy(*a);
    engine.Frame(Dt);
    EXPECT_TRUE(a.IsGone());
    EXPECT_EQ(object.Behaviours().size(), 1u);
    EXPECT_EQ(object.FindBehaviour<Recorder>(), object.Behaviours()[0].get());
}

TEST_F(Lifecycle, EngineTeardownRunsDestroyedHooks) {
    {
        Engine local(QuietEngineConfig());
        local.CreateObject("Manager").AddBehaviour<Recorder>(journal, "m");
    }
    EXPECT_EQ(journal.back(), "m:destroyed");
}

TEST_F(Lifecycle, UnloadedSceneDestroysItsObjectsAndKeepsSurvivors) {
    Scene& level = engine.CreateScene("Level", 1, true);
    Ref<SceneObject> enemy(engine.CreateObject("Enemy"));
    Ref<SceneObject> ads(engine.CreateObject("Ads"));
    // Must come before UnloadScene, which would otherwise take Ads with the rest of the level.
    engine.KeepAcrossScenes(*ads);
    EXPECT_EQ(&enemy->GetScene(), &level);
    engine.UnloadScene(level);
    engine.Frame(Dt);
    EXPECT_TRUE(enemy.IsGone());
    EXPECT_TRUE(ads.IsAlive());
    EXPECT_EQ(engine.FindSceneByBuildIndex(1), nullptr);
    EXPECT_NE(&engine.ActiveScene(), &level);
}

using LifecycleDeathTest = Lifecycle;

TEST_F(LifecycleDeathTest, UsingAGoneRefFailsNamingTheObject) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Ref<SceneObject> ref(engine.CreateObject("Hostage (3)"));
    ref->Destroy();
    engine.Frame(Dt);
    // The object is destroyed by now, so its name has to be kept somewhere that outlives it. The
    // parentheses are escaped because the pattern is a regular expression.
    EXPECT_DEATH((void)ref->Name(), "Hostage \\(3\\).*after it was destroyed");
    Ref<SceneObject> empty;
    EXPECT_DEATH((void)empty->Name(), "empty Ref");
}

} // namespace
} // namespace engine::testing

namespace engine::testing {
namespace {

TEST(ApplicationServices, RandomSourceReplaysForASeedAndStaysInRange) {
    // a and b share a seed and must be drawn from in step: an extra draw from one would shift the
    // rest of its sequence. c need differ only once in 1000 rounds, as single values may agree by
    // chance.
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const int x = a.Range(0, 6);
        ASSERT_EQ(x, b.Range(0, 6));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 6);
        const float f = a.Range(-1.0f, 1.0f);
        ASSERT_EQ(f, b.Range(-1.0f, 1.0f));
        ASSERT_GE(f, -1.0f);
        // Floats may reach the upper bound, integers may not: Range(0, 6) gives 0 to 5.
        ASSERT_LE(f, 1.0f);
        differs = differs || c.Range(0, 6) != x;
    }
    EXPECT_TRUE(differs);
    // Equal bounds give that value back rather than failing.
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(ApplicationServices, SocialSignInAnswersOnALaterFrame) {
    Engine engine(QuietEngineConfig());
    std::vector<bool> answers;
    engine.GetApplication().SocialSignIn([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    engine.Frame(1.0f / 60.0f);
    // Set after the first answer has arrived, so the first sign-in shows the default, true, and
    // the second shows the change.
    engine.GetApplication().SetSocialSignInResult(false);
    engine.GetApplication().SocialSignIn([&](bool ok) { answers.push_back(ok); });
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace engine::testing

namespace engine::testing {
namespace {

// A module that needs another one only once the frames run (as the UI needs the pointer).
struct LateNeed final : EngineModule {
    explicit LateNeed(Engine& engine) : engine(engine) {}
    void SampleInput() override;
    Engine& engine;
    int frames = 0;
};
struct Needed final : EngineModule {
    explicit Needed(Engine&) {}
    void SampleInput() override { ++frames; }
    int frames = 0;
};
void LateNeed::SampleInput() {
    ++frames;
    // The first call adds a module while the engine is going through its modules, so that pass
    // must withstand growth; later calls return the same one.
    for (int i = 0; i < 8; ++i)
        (void)engine.Module<Needed>(); // made on first use, mid-phase
}

TEST(EngineModules, AModuleMadeDuringAPhaseJoinsThatPhase) {
    Engine engine(QuietEngineConfig());
    engine.Module<LateNeed>();
    engine.Frame(1.0f / 60.0f);
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(engine.Module<LateNeed>().frames, 2);
    // Two, not one: Needed was also sampled in the frame that made it.
    EXPECT_EQ(engine.Module<Needed>().frames, 2);
}

} // namespace
} // namespace engine::testing
