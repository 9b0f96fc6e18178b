// The second-chance window: its countdown on real time while the game is frozen, declining, the
// rescue by a rewarded advert, and the requests and level changes it must shrug off.
#include "engine/ui/canvas_group.h"
#include "game/ads/second_chance.h"
#include "game/characters/human.h"
#include "game/level/level_controller.h"
#include "tests/game/ads/rewarded_window_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::testing {
namespace {

using engine::SceneObject;

// Plays the second-chance window on a small hand-built object tree, with the level, the clock and
// the scripted advert SDK under the test's control. SetUp starts the adverts, builds and links the
// window, adds a level and runs one frame so that the controls work. A test then freezes time with
// FatalHit, taps a control or lets real time pass, and fires the advert's events itself. The two
// counters record which callback ended the hit, and a hit may end only once. Table cases share one
// window, so each resets the counters and starts from a closed window.
class SecondChanceTest : public ::testing::Test, public RewardedWindowFixture {
public: // the table cases below drive the fixture too
    void SetUp() override {
        StartAdverts();

        SceneObject& root = Create("SecondChance");
        window = &root.AddBehaviour<SecondChance>();
        SceneObject& lose = Create("Window", &root);
        // Starts fully transparent, so that the alpha of 1 checked after a fatal hit can only come
        // from the window opening.
        lose.AddBehaviour<engine::CanvasGroup>().alpha = 0.0f;
        SceneObject& chance = Create("Chance", &lose);
        counter = &Create("Counter", &chance).AddBehaviour<engine::TextLabel>();
        timer = &Create("Timer", &chance).AddBehaviour<engine::Image>();
        decline = &Create("Decline", &chance).AddBehaviour<engine::Button>();
        proceed = &Create("Continue", &chance).AddBehaviour<engine::Button>();
        SceneObject& failed = Create("Failed", &lose);
        // The references must be in place before the frame at the end of SetUp, when the start
        // steps use them.
        window->loseParentWindow = lose;
        window->secondChanceObj = chance;
        window->failedObj = failed;
        window->counterText = *counter;
        window->roundImage = *timer;
        window->closeButton = *decline;
        window->continueButton = *proceed;
        // Only the panel is switched off. The SecondChance behaviour sits on the root above it,
        // which stays active and can still run its start step.
        lose.SetActive(false);
        level = &MakeLevel("Level");
        game.engine.Frame(Dt); // start steps: the controls are wired
    }

    SceneObject& Create(const char* name, SceneObject* parent = nullptr) {
        return game.engine.CreateObject(name, parent);
    }
    /// A fatal hit as the characters report it: time frozen, then the window asked for.
    void FatalHit(int& failCount, int& successCount) {
        game.engine.GetTime().SetTimeScale(0.0f);
        // The callbacks, not the window, let time run again, as the game's own would. They hold
        // references to the counters, so the counters must outlive any call the window may still
        // make.
        window->ShowSecondChanceWindow(
            [this, &failCount] {
                ++failCount;
                game.engine.GetTime().SetTimeScale(1.0f);
            },
            [this, &successCount] {
                ++successCount;
                game.engine.GetTime().SetTimeScale(1.0f);
            });
    }
    void FatalHit() { FatalHit(fails, rescues); }
    // Demands exactly one active panel, so neither this nor OnFailedPanel holds while the window
    // is closed or if both panels show at once.
    [[nodiscard]] bool OnChancePanel() const {
        return window->IsOpen() && window->secondChanceObj->ActiveSelf() &&
               !window->failedObj->ActiveSelf();
    }
    [[nodiscard]] bool OnFailedPanel() const {
        return window->IsOpen() && window->failedObj->ActiveSelf() &&
               !window->secondChanceObj->ActiveSelf();
    }
    Human& AddCharacter(const char* name, engine::Vec3 position) {
        SceneObject& object = Create(name);
        object.SetPosition(position);
        return object.AddBehaviour<Human>();
    }

    LevelController* level = nullptr;
    SecondChance* window = nullptr;
    engine::TextLabel* counter = nullptr;
    engine::Image* timer = nullptr;
    engine::Button* decline = nullptr;
    engine::Button* proceed = nullptr;
    int fails = 0;
    int rescues = 0;
};

TEST_F(SecondChanceTest, CountsFiveSecondsOfRealTimeDownWhileTheGameIsFrozen) {
    // The count follows the real time that passed, whatever the frame rate: at 60 frames a
    // second each 0.02 s step takes two frames.
    for (const float frame : {1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 144.0f}) {
        SCOPED_TRACE(frame);
        fails = 0;
        // From the second pass on, the failed panel of the pass before is still up, and a fatal
        // hit on an open window would be ignored.
        window->CloseWindow();
        FatalHit();
        EXPECT_EQ(window->roundImage->fillAmount, 1.0f);
        EXPECT_FLOAT_EQ(window->loseParentWindow->FindBehaviour<engine::CanvasGroup>()->alpha,
                        1.0f);
        ASSERT_TRUE(OnChancePanel());

        const double openedAt = game.engine.GetTime().RealTime();
        // Read after FatalHit has frozen time. The fail callback unfreezes it, but RunUntil stops
        // before another frame, so the two readings can be compared exactly.
        const double gameTime = game.engine.GetTime().GameTime();
        std::vector<std::string> shown;
        float lastFill = 1.0f;
        bool fillFalls = true;
        // The condition is checked before each frame, so it records the opening "5" before time
        // moves and the final "0" in the same check that sees the fail. Only changes of text are
        // kept, which makes the list independent of the frame rate.
        RunUntil(
            [&] {
                if (shown.empty() || shown.back() != counter->text) shown.push_back(counter->text);
                fillFalls = fillFalls && timer->fillAmount <= lastFill;
                lastFill = timer->fillAmount;
                return fails > 0;
            },
            20.0, frame);
        const double lasted = game.engine.GetTime().RealTime() - openedAt;

        EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
        EXPECT_TRUE(fillFalls);
        // A step resumes on the first frame at least 0.02 s after the last one, so the count
        // overshoots by at most one step plus one frame.
        const float step = game.engine.GetTime().FixedStep();
        // At 30 frames a second the bound is (0.02 + 0.033) / 5, about 0.011 of the ring.
        EXPECT_LE(lastFill, (step + frame) / SecondChance::CountdownSeconds) << "nearly empty";
        EXPECT_GE(lasted, 5.0);
        EXPECT_LE(lasted, 5.0 + step + frame + 1e-6);
        EXPECT_EQ(game.engine.GetTime().GameTime(), gameTime) << "no game time passed while frozen";
        EXPECT_EQ(fails, 1);
        EXPECT_EQ(rescues, 0);
        EXPECT_TRUE(OnFailedPanel());
    }
}

TEST_F(SecondChanceTest, DecliningRunsTheFailCallbackOnceAndEndsTheChance) {
    FatalHit();
    game.engine.RunFor(1.0);
    Tap(*decline);
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(OnFailedPanel());
    EXPECT_FALSE(window->IsCounting());

    game.engine.RunFor(10.0); // longer than the time that was left
    // Called directly because Tap would fail on the hidden control. It must neither show an advert
    // nor run a callback.
    window->RestoreGame();    // the continue control is hidden; nothing may reach it now
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(rescues, 0);
    EXPECT_EQ(RewardedShows(), 0);
}

TEST_F(SecondChanceTest, ContinueWithoutAReadyAdvertChangesNothing) {
    // StartAdverts has already loaded a rewarded advert, so its readiness is taken away again
    // here.
    game.Ads().SetReady(sdk::AdFormat::Rewarded, false);
    FatalHit();
    game.engine.RunFor(1.0);
    Tap(*proceed);
    EXPECT_TRUE(window->IsCounting());
    EXPECT_EQ(RewardedShows(), 0);
    // With the second before the tap this makes 5.2 s, just past the full count. Had the tap
    // paused or restarted the countdown, the fail would not have come yet.
    game.engine.RunFor(4.2);
    EXPECT_EQ(fails, 1) << "the countdown went on to its end";
}

TEST_F(SecondChanceTest, AWatchedAdvertPutsTheLivingBackWhereTheLevelSetThemUp) {
    Human& hostage = AddCharacter("Hostage", {1, 0, 5});
    Human& enemy = AddCharacter("Enemy", {-2, 0, 9});
    Human& fallen = AddCharacter("Fallen enemy", {3, 0, 9});
    Human& removed = AddCharacter("Removed enemy", {4, 0, 9});
    // The level from SetUp has no characters, so it is replaced by one that does. Creating that
    // level is what makes the window save their positions.
    level->Object().Destroy();
    game.engine.Frame(Dt);
    level = &MakeLevel("Level with characters", {&hostage, &enemy, &fallen, &removed});
    ASSERT_EQ(window->HumanInfos().size(), 4u) << "saved as the level was set up";
    game.engine.Frame(Dt); // start steps: they live
    ASSERT_TRUE(hostage.alive);

    // The level plays on: everyone moves, one dies where it falls, one is gone.
    for (Human* h : {&hostage, &enemy, &fallen, &removed})
        h->Object().Translate({0, 0, -3});
    fallen.alive = false;
    // Gone after its position was saved, so the rescue has to cope with a saved character that no
    // longer exists.
    removed.Object().Destroy();
    game.engine.Frame(Dt);

    FatalHit();
    game.engine.RunFor(1.0);
    const std::string countAtPress = counter->text;
    Tap(*proceed);
    EXPECT_EQ(RewardedShows(), 1);
    // One second before the tap and six after it exceed the five-second count, so a countdown
    // still running would have failed by now.
    game.engine.RunFor(6.0); // the advert plays; the countdown stands still
    EXPECT_EQ(counter->text, countAtPress);
    EXPECT_EQ(fails, 0);
    EXPECT_TRUE(OnChancePanel());

    WatchRewarded();
    EXPECT_EQ(rescues, 1);
    EXPECT_EQ(fails, 0);
    EXPECT_FALSE(window->IsOpen());
    // The hostage had moved from z 5 to z 2 and is put back. The fallen one keeps its moved place,
    // 9 - 3 = 6.
    EXPECT_EQ(hostage.Object().Position(), engine::Vec3(1, 0, 5));
    EXPECT_EQ(enemy.Object().Position(), engine::Vec3(-2, 0, 9));
    EXPECT_EQ(fallen.Object().Position(), engine::Vec3(3, 0, 6)) << "the dead stay where they fell";
    EXPECT_TRUE(hostage.alive);

    game.engine.RunFor(6.0);
    EXPECT_EQ(fails, 0) << "no countdown is left to end";
}

TEST_F(SecondChanceTest, AnAdvertEndedWithoutItsRewardGivesTheChoiceBackAndNeverSticks) {
    struct Case {
        const char* story;
        // A plain function pointer is enough, since the lambdas capture nothing and receive the
        // scripted SDK as their argument.
        void (*end)(sdk::ScriptedAdMediation&);
        bool reloadFails; // the reload after the view fails once and is retried
        bool watchRetry;  // the second advert is watched; otherwise time runs out
    };
    const Case cases[] = {
        {"closed early, reload retried while frozen, watched",
         [](sdk::ScriptedAdMediation& ads) { ads.FireHidden(sdk::AdFormat::Rewarded); }, true,
         true},
        {"failed to display, then the time runs out",
         [](sdk::ScriptedAdMediation& ads) {
             ads.FireDisplayFailed(sdk::AdFormat::Rewarded, sdk::AdErrorCode::DisplayFailed);
         },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        window->CloseWindow();
        // An earlier case may have used up its advert, and without a loaded one the tap on
        // continue would do nothing.
        LoadRewarded();
        fails = rescues = 0;
        FatalHit();
        game.engine.RunFor(1.0);
        const float leftAtPress = window->LeftSeconds();
        const std::string countAtPress = counter->text;
        Tap(*proceed);
        game.engine.RunFor(3.0); // the advert plays; the countdown stands still
        EXPECT_FALSE(window->IsCounting());

        c.end(game.Ads());
        // Checked before any frame runs: the advert's closing event itself must restart the
        // countdown.
        EXPECT_TRUE(window->IsCounting()) << "the countdown goes on from where it stood";
        EXPECT_TRUE(OnChancePanel());
        game.engine.Frame(Dt);
        EXPECT_EQ(counter->text, countAtPress);
        // About 4 s were left at the press. The three seconds of advert must not be taken off, and
        // the tolerance only covers the frames around the pause and the restart.
        EXPECT_NEAR(window->LeftSeconds(), leftAtPress, 2.0f * Dt);

        if (c.reloadFails) {
            // Counted after the close and before the failure, so the one extra load found below is
            // the retry itself.
            const int loads = game.Ads().CountOf(sdk::AdCallKind::Load, sdk::AdFormat::Rewarded);
            game.Ads().FireLoadFailed(sdk::AdFormat::Rewarded, sdk::AdErrorCode::NoFill);
            Tap(*proceed); // nothing ready yet: nothing happens
            // Roughly 3.1 s of the count are used up after this, so the window is still counting
            // when the second advert is tapped.
            game.engine.RunFor(2.1);
            EXPECT_EQ(game.Ads().CountOf(sdk::AdCallKind::Load, sdk::AdFormat::Rewarded), loads + 1)
                << "the retry counts real time while the game stands still";
        }
        LoadRewarded();
        if (c.watchRetry) {
            // The first advert of this case is already in the count, so the check is relative.
            const int shows = RewardedShows();
            Tap(*proceed);
            EXPECT_EQ(RewardedShows(), shows + 1);
            WatchRewarded();
            EXPECT_EQ(rescues, 1);
            EXPECT_FALSE(window->IsOpen());
        } else {
            const double resumedAt = game.engine.GetTime().RealTime();
            RunUntil([this] { return fails > 0; }, 10.0);
            EXPECT_NEAR(game.engine.GetTime().RealTime() - resumedAt, leftAtPress, 0.1)
                << "only the time left at the press";
            EXPECT_TRUE(OnFailedPanel());
        }
        // Longer than a whole countdown, so one left running after the end would show up as a
        // second result.
        game.engine.RunFor(6.0);
        EXPECT_EQ(fails + rescues, 1) << "the hit ends exactly once";
    }

    // Declined after an early close: a stray reward later rescues nothing.
    window->CloseWindow();
    LoadRewarded();
    fails = rescues = 0;
    FatalHit();
    Tap(*proceed);
    CloseRewardedEarly();
    Tap(*decline);
    WatchRewarded();
    EXPECT_EQ(fails, 1);
    EXPECT_EQ(rescues, 0);
    EXPECT_TRUE(OnFailedPanel());
}

TEST_F(SecondChanceTest, ASecondFatalHitWhileTheWindowIsOpenIsIgnored) {
    struct Case {
        const char* state;
        // Brings the window into the state under test just after the first hit has opened it.
        void (*reach)(SecondChanceTest&);
    };
    const Case cases[] = {
        {"counting", [](SecondChanceTest&) {}},
        {"waiting for the advert", [](SecondChanceTest& t) { Tap(*t.proceed); }},
        {"on the failed panel", [](SecondChanceTest& t) { Tap(*t.decline); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        window->CloseWindow();
        LoadRewarded();
        fails = rescues = 0;
        FatalHit();
        c.reach(*this);
        const bool wasFailed = OnFailedPanel();

        int otherFails = 0;
        int otherRescues = 0;
        // Separate counters show whose callbacks run, so a second hit that replaced the first
        // one's callbacks would be noticed.
        FatalHit(otherFails, otherRescues); // another character, the same moment
        EXPECT_EQ(OnFailedPanel(), wasFailed) << "the window is unchanged";

        // These two steps finish every case. While counting, the time runs out and the later
        // reward changes nothing; while waiting, the count stands still and the reward rescues; on
        // the failed panel the hit has already ended.
        game.engine.RunFor(6.0);
        WatchRewarded();
        EXPECT_EQ(otherFails + otherRescues, 0) << "the second hit's callbacks never run";
        EXPECT_EQ(fails + rescues, 1) << "the first hit ends exactly once";
    }
}

TEST_F(SecondChanceTest, TheNextLevelClosesTheWindowItsLevelLeftBehind) {
    struct Case {
        const char* story;
        void (*leave)(SecondChanceTest&);
        // How many fails the case expects before the next level: one after declining, none when
        // the level goes away in mid-count.
        int fails;
    };
    const Case cases[] = {
        {"declined: the failed panel stays up until the level is reloaded",
         [](SecondChanceTest& t) { Tap(*t.decline); }, 1},
        {"the level unloaded while counting: the countdown ends quietly",
         [](SecondChanceTest& t) {
             t.level->Object().Destroy();
             // Cleared so that the shared steps below do not destroy the same level twice.
             t.level = nullptr;
             // Twice the full count, so the expected zero fails shows that the countdown stopped
             // with its level and did not merely run late.
             t.game.engine.RunFor(10.0);
             EXPECT_TRUE(t.OnChancePanel()) << "left as it was";
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        fails = rescues = 0;
        FatalHit();
        game.engine.RunFor(1.0);
        c.leave(*this);
        game.engine.RunFor(1.0);
        EXPECT_EQ(fails, c.fails);
        EXPECT_EQ(rescues, 0);

        // The next level: its controller saves its characters' positions when it is created.
        if (level != nullptr) level->Object().Destroy();
        game.engine.Frame(Dt);
        // The test does not call CloseWindow before this check, so the closing has to come from
        // the new level's set-up.
        level = &MakeLevel("Next level");
        EXPECT_FALSE(window->IsOpen());
        FatalHit();
        EXPECT_TRUE(OnChancePanel()) << "the next level's first fatal hit opens it again";
        window->CloseWindow();
    }
}

} // namespace
} // namespace game::testing
