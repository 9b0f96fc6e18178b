// Loading the fixture content into a headless engine: scenes by build index, template copies,
// references, overrides, shared assets, unloading and objects that survive scene changes.
#include "fixture_types.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine::testing {
namespace {

// The frame step given to Engine::Frame. Sixty of them make one second of game time, which is the
// bound RunUntilDone counts on.
constexpr float Dt = 1.0f / 60.0f;

// Opens the fixture content in a fresh engine for each test, so changes a test makes to records or
// scenes do not reach the next one. `content` refers to a module inside `engine` and has to be
// declared after it, because members are initialised in declaration order.
class ContentLoading : public ::testing::Test {
protected:
    void SetUp() override {
        // The type factories receive this test's journal, so behaviours built from the content
        // write into the same list the test reads.
        content.Types() = FixtureTypes(&journal);
        const ContentErrors errors = content.Open(FixtureContent());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // opened content without checking again.
        ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
    }

    /// Runs frames until `operation` is done (at most a second of frames).
    void RunUntilDone(const SceneOperation& operation) {
        // An operation that is already done runs no frame at all, so calling this twice is
        // harmless to frame counts.
        for (int i = 0; i < 60 && !operation.IsDone(); ++i)
            engine.Frame(Dt);
        ASSERT_TRUE(operation.IsDone());
    }

    Journal journal; // outlives the engine, whose teardown may still touch behaviours
    Engine engine{QuietEngineConfig()};
    Content& content = engine.Module<Content>();
};

TEST_F(ContentLoading, SceneLoadsAdditivelyAndItsHooksRunBeforeDone) {
    auto base = content.LoadSceneAsync(0);
    RunUntilDone(*base);
    ASSERT_FALSE(base->Failed()) << FormatErrors(base->Errors());
    // Making the base scene active gives the later check something to compare with: the level load
    // must leave this choice alone.
    engine.SetActiveScene(*base->GetScene());

    // A routine waits for the load the way the game does: once per physics step.
    SceneObject& waiter = engine.CreateObject("Waiter");
    // Added directly and not through the FixtureTypes factory, so its journal pointer stays null.
    // That is why no "created Waiter" appears in the expected list.
    auto& watcher = waiter.AddBehaviour<JournalBehaviour>();
    // Listeners write into the same journal as the created-hooks, so one list shows the order
    // between the two.
    content.AddSceneLoadedListener(
        [&](Scene& scene) { journal.push_back("loaded " + scene.Name()); });
    auto level = content.LoadSceneAsync(1);
    EXPECT_FALSE(level->IsDone()) << "the load finishes at the start of a later frame";
    Journal seenWhenDone;
    // The lambda captures nothing and takes what it needs as parameters. A coroutine copies its
    // parameters into its frame, whereas captures would die with the temporary closure at the end
    // of this statement. The shared pointer is held by value; the two journals go by reference and
    // have to outlive the routine.
    watcher.StartRoutine(
        [](std::shared_ptr<SceneOperation> op, Journal& j, Journal& seen) -> Routine {
            while (!op->IsDone())
                co_await NextPhysicsStep{};
            // Copies the journal at the moment the flag is first seen, so hooks or listeners that
            // ran later would be absent from the copy.
            seen = j;
        }(level, journal, seenWhenDone));
    RunUntilDone(*level);
    // The loop above stops as soon as the flag is up, but the routine looks once per physics step.
    // The extra frame gives it a chance to notice.
    engine.Frame(Dt);
    ASSERT_FALSE(level->Failed()) << FormatErrors(level->Errors());
    // The journal is not cleared after the base load, so the exact list also shows that scene 0
    // contributes no entry.
    EXPECT_EQ(seenWhenDone, (Journal{"created Manager", "created Level", "created Enemy A",
                                     "created Enemy B", "loaded level"}))
        << "every created-hook of the load, then the listeners, ran before its done flag turned "
           "true; the "
           "hidden object waits";

    Scene& scene = *level->GetScene();
    EXPECT_EQ(engine.Scenes().size(), 4u) << "persistent, untitled, base and level scenes";
    EXPECT_EQ(&engine.ActiveScene(), base->GetScene())
        << "loading does not change the active scene";
    SceneObject* player = scene.FindObject("Level/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Tag(), "Player");
    EXPECT_EQ(player->Layer(), 8);
    EXPECT_EQ(player->LocalPosition(), Vec3(0, 0, -5));

    auto* logic = scene.FindObject("Level")->FindBehaviour<LevelLogic>();
    ASSERT_NE(logic, nullptr);
    EXPECT_TRUE(logic->referencesSetWhenCreated)
        << "references were resolved before the created-hook";
    EXPECT_EQ(logic->player.Get(), player);
    EXPECT_EQ(logic->side, Side::Enemy);
    // This has to stay a fatal assertion, because the next two lines index and dereference both
    // entries.
    ASSERT_EQ(logic->enemies.size(), 2u);
    Guard& a = *logic->enemies[0];
    Guard& b = *logic->enemies[1];
    EXPECT_EQ(a.Object().Name(), "Enemy A");
    EXPECT_EQ(b.Object().Name(), "Enemy B");

    // Each copy's references lead to its own objects.
    EXPECT_EQ(a.head.Get(), a.Object().FindChild("Head"));
    EXPECT_EQ(b.head.Get(), b.Object().FindChild("Head"));
    EXPECT_TRUE(a.referencesSetWhenCreated);

    // The placement overrode some fields and kept the template's others.
    EXPECT_EQ(a.stats.health, 5);
    EXPECT_EQ(a.stats.speed, 1.5f);
    EXPECT_EQ(a.partner.Get(), &b) << "an override's reference names an object of the placing file";
    EXPECT_EQ(a.watch.Get(), player);
    EXPECT_EQ(b.stats.health, 3);
    EXPECT_TRUE(b.partner.IsEmpty());
    EXPECT_EQ(a.tint, (Colour{0.0f, 0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(a.path, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 2}}));
    EXPECT_EQ(a.Object().Tag(), "Enemy");
    EXPECT_EQ(a.Object().LocalScale(), Vec3(1, 2, 1));
    EXPECT_EQ(a.Object().LocalPosition(), Vec3(2, 0, 10));
    EXPECT_NEAR(b.Object().LocalEulerAngles().y, 180.0f, 1e-3f);

    // Hidden objects are built but wait for activation; fields are set already.
    SceneObject* hidden = scene.FindObject("Level/Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveSelf());
    // The expected alpha is 128 / 255, about 0.502: an 8-bit channel divided by 255, not by 256.
    EXPECT_EQ(hidden->FindBehaviour<Guard>()->tint, (Colour{1.0f, 0.0f, 0.0f, 128.0f / 255.0f}));
}

// No scene is loaded here, so the journal entries come from the two copies alone.
TEST_F(ContentLoading, TemplateCopiesAreFreshAndIndependent) {
    SceneObject& holder = engine.CreateObject("Holder");
    SceneObject* first = content.CreateCopy(TemplateRef{"Enemy"}, &holder);
    SceneObject* second =
        content.CreateCopy(TemplateRef{"Enemy"}, Vec3(5, 0, 0), EulerDegrees({0, 90, 0}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Parent(), &holder);
    EXPECT_EQ(second->Parent(), nullptr);
    EXPECT_EQ(second->Position(), Vec3(5, 0, 0));
    // No frame has run yet, so both created-hooks ran inside CreateCopy. A scene load, by
    // contrast, finishes in a later frame.
    EXPECT_EQ(journal, (Journal{"created Enemy", "created Enemy"}));

    Guard& g1 = *first->FindBehaviour<Guard>();
    Guard& g2 = *second->FindBehaviour<Guard>();
    EXPECT_EQ(g1.head.Get(), first->FindChild("Head"));
    EXPECT_EQ(g2.head.Get(), second->FindChild("Head"));
    EXPECT_NE(g1.head.Get(), g2.head.Get());
    // Changes a plain member and a container in the first copy. The second must still show the
    // template's health of 3 and its two path points, which rules out shared storage.
    g1.stats.health = 99;
    g1.path.push_back({9, 9, 9});
    EXPECT_EQ(g2.stats.health, 3);
    EXPECT_EQ(g2.path.size(), 2u);

    // An unknown name gives a null result and a log line, so callers have to check the pointer.
    EXPECT_EQ(content.CreateCopy("NoSuchTemplate"), nullptr);
    EXPECT_TRUE(engine.GetLog().HasErrorContaining("NoSuchTemplate: missing template"));
}

TEST_F(ContentLoading, RecordsAreSharedByNameAndChangedInMemory) {
    auto level = content.LoadSceneAsync(1);
    RunUntilDone(*level);
    auto* logic = level->GetScene()->FindObject("Level")->FindBehaviour<LevelLogic>();
    WeaponRecord& knife = content.Assets().Get<WeaponRecord>("Knife");
    // Compares addresses, not values: the reference in the scene and the lookup by name must reach
    // one and the same record.
    EXPECT_EQ(logic->weapon.Get(), &knife);
    EXPECT_EQ(knife.damage, 2);
    EXPECT_EQ(knife.weaponPrefab.name, "Enemy");
    EXPECT_EQ(knife.flight.Get(), logic->height.Get()) << "assets name other assets";
    // Goes from 2 to 7 through one route and is read back through the other.
    knife.damage = 7;
    EXPECT_EQ(logic->weapon->damage, 7);
    EXPECT_FLOAT_EQ(logic->height->Evaluate(1.0f), 1.0f);
    EXPECT_EQ(content.Assets().Find<AnimationCurve>("Knife"), nullptr)
        << "the asset has another type";
}

TEST_F(ContentLoading, UnloadDestroysTheSceneButKeepsSurvivors) {
    auto level = content.LoadSceneAsync(1);
    RunUntilDone(*level);
    Scene& scene = *level->GetScene();
    engine.SetActiveScene(scene);
    // A Ref can be asked whether its object still exists, which a raw pointer could not answer
    // after the unload.
    Ref<SceneObject> player(scene.FindObject("Level/Player"));
    SceneObject& survivor = engine.CreateObject("Analytics");
    engine.KeepAcrossScenes(survivor);
    Ref<SceneObject> survivorRef(survivor);

    auto unload = content.UnloadSceneAsync(1);
    EXPECT_FALSE(unload->IsDone());
    EXPECT_TRUE(player.IsAlive()) << "objects go at the end of the frame";
    engine.Frame(Dt);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_FALSE(unload->Failed());
    EXPECT_TRUE(player.IsGone());
    // The finished load operation gives null once its scene has been unloaded. The `scene`
    // reference taken above must not be used from here on.
    EXPECT_EQ(level->GetScene(), nullptr);
    EXPECT_EQ(engine.FindSceneByBuildIndex(1), nullptr);
    ASSERT_TRUE(survivorRef.IsAlive());
    EXPECT_EQ(&survivorRef->GetScene(), &engine.PersistentScene());

    // The second unload is done and failed together, without a frame in between, so waiting code
    // does not hang on a bad index.
    auto again = content.UnloadSceneAsync(1);
    EXPECT_TRUE(again->IsDone());
    EXPECT_TRUE(again->Failed()) << "nothing with that build index is loaded";
}

TEST_F(ContentLoading, BuildIndexOutOfRangeFailsAtOnce) {
    auto load = content.LoadSceneAsync(5);
    // The caller still gets an operation and not a null pointer. It is done before any frame runs
    // and carries the error, which also goes to the log.
    EXPECT_TRUE(load->IsDone());
    ASSERT_EQ(load->Errors().size(), 1u);
    EXPECT_EQ(load->Errors()[0].Text(),
              "build.json: /scenes: build index 5 is out of range; expected 0..1");
    EXPECT_TRUE(engine.GetLog().HasErrorContaining("build index 5 is out of range"));
}

TEST_F(ContentLoading, NonBlockingLoadsFinishOnceParsed) {
    // With this option off, RunUntilDone would not do: its 60 frames could go by in a few
    // milliseconds, before the worker has parsed anything. The loop below is bounded by wall-clock
    // time instead.
    content.SetOptions({.waitForParsing = false});
    auto level = content.LoadSceneAsync(1);
    // Frames do not wait for the worker here, so give it wall-clock time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!level->IsDone() && std::chrono::steady_clock::now() < deadline) {
        engine.Frame(Dt);
        // The short sleep gives the worker time to run, where a tight loop would only spin through
        // frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop also ends at the deadline, so the result has to be asserted before the scene is
    // looked at.
    ASSERT_TRUE(level->IsDone());
    EXPECT_FALSE(level->Failed());
    EXPECT_NE(level->GetScene(), nullptr);
}

// The shipped content names the game's types; `tapstrike check-content` checks it with them.
TEST(ContentCheck, FixtureContentIsClean) {
    // No journal is passed, so behaviours built during the check keep a null pointer and write
    // nothing.
    const ContentErrors fixture = CheckContent(FixtureContent(), FixtureTypes());
    EXPECT_TRUE(fixture.empty()) << FormatErrors(fixture);
}

} // namespace
} // namespace engine::testing
