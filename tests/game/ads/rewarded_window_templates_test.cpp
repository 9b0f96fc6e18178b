// The shipped second-chance and roulette windows: each template is wired as its window needs,
// and plays its story through the controls a player taps.
#include "engine/assets/content.h"
#include "engine/render_data/particle_system.h"
#include "game/ads/bonus_by_ads.h"
#include "game/ads/second_chance.h"
#include "game/content_types.h"
#include "tests/game/ads/rewarded_window_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

// Creates the shipped windows from their templates on the headless engine and plays them through
// the controls. SetUp registers the content types and opens the content folder, then starts the
// adverts with a rewarded one loaded, so a test only has to copy a template by name. Each test
// takes the live window from its Current(), checks the references the template must fill, runs a
// frame, and then goes through tap, advert and callback.
class RewardedWindowTemplatesTest : public ::testing::Test, public RewardedWindowFixture {
public:
    void SetUp() override {
        engine::Content& content = game.engine.Module<engine::Content>();
        content.Types() = AllContentTypes();
        (void)content.Open(TAPSTRIKE_CONTENT_DIR); // the whole folder is checked by its own test
        StartAdverts();
    }
    engine::SceneObject* Copy(const char* name) {
        return game.engine.Module<engine::Content>().CreateCopy(name);
    }
};

TEST_F(RewardedWindowTemplatesTest, TheSecondChanceWindowCountsAndRescues) {
    ASSERT_NE(Copy("second_chance_window"), nullptr);
    SecondChance* window = SecondChance::Current();
    ASSERT_NE(window, nullptr);
    for (bool set : {window->secondChanceObj.IsAlive(), window->failedObj.IsAlive(),
                     window->loseParentWindow.IsAlive(), window->counterText.IsAlive(),
                     window->roundImage.IsAlive(), window->closeButton.IsAlive(),
                     window->continueButton.IsAlive()}) {
        EXPECT_TRUE(set);
    }
    EXPECT_FALSE(window->IsOpen());
    EXPECT_EQ(window->roundImage->fillMethod, engine::FillMethod::Radial);
    MakeLevel("Level");
    // The start steps wire the controls in this frame, so it has to come before the first Tap.
    game.engine.Frame(Dt);

    int fails = 0;
    int rescues = 0;
    game.engine.GetTime().SetTimeScale(0.0f);
    window->ShowSecondChanceWindow([&] { ++fails; }, [&] { ++rescues; });
    game.engine.RunFor(1.5);
    // The label rounds up: 1.5 s into a count of five, about 3.5 s are left and it reads 4.
    EXPECT_EQ(window->counterText->text, "4");
    EXPECT_TRUE(window->closeButton->CanBeClicked());
    Tap(*window->continueButton);
    WatchRewarded();
    EXPECT_EQ(rescues, 1);
    EXPECT_FALSE(window->IsOpen());

    // The same window must open again after a rescue. Both openings share the counters, so a fail
    // wrongly reported by the first would make the check below read 2.
    window->ShowSecondChanceWindow([&] { ++fails; }, [&] { ++rescues; });
    Tap(*window->closeButton);
    EXPECT_EQ(fails, 1);
    EXPECT_TRUE(window->failedObj->ActiveSelf());
}

TEST_F(RewardedWindowTemplatesTest, TheRouletteHasATileFrameAndGlowPerBonusAndRolls) {
    ASSERT_NE(Copy("bonus_roulette_window"), nullptr);
    BonusByAds* roulette = BonusByAds::Current();
    ASSERT_NE(roulette, nullptr);
    ASSERT_EQ(roulette->activeFrames.size(), 3u) << "one per bonus from dualKnife";
    ASSERT_EQ(roulette->particleImages.size(), 3u);
    ASSERT_EQ(roulette->bonusVariants.size(), 3u);
    // The three lists run in parallel: entry j of each belongs to the same bonus.
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        ASSERT_TRUE(roulette->activeFrames[j].IsAlive());
        EXPECT_NE(roulette->activeFrames[j]->FindBehaviour<engine::Image>(), nullptr);
        EXPECT_EQ(roulette->activeFrames[j]->Parent(), &roulette->bonusVariants[j]->Object())
            << "the frame's parent, the tile, is what pulses";
        EXPECT_FALSE(roulette->particleImages[j]->ActiveSelf());
        EXPECT_FALSE(roulette->bonusVariants[j]->contentImages.empty());
    }
    ASSERT_EQ(roulette->particlesWin.size(), 1u);
    ASSERT_TRUE(roulette->particlesWin[0].IsAlive());
    EXPECT_FALSE(roulette->IsOpen());
    game.engine.Frame(Dt);

    int ends = 0;
    // Puts the stored count of tries at the threshold, so that the very next request opens the
    // window instead of being skipped.
    game.Store().SetInteger(BonusByAds::bonusShowTries, BonusByAds::SkippedOffers);
    roulette->ShowBonusesWindow([&] { ++ends; });
    ASSERT_TRUE(roulette->IsOpen());
    Tap(*roulette->launchButton);
    WatchRewarded();
    EXPECT_NE(BonusByAds::CurrentBonus(), BonusType::none);
    bool confetti = false;
    // The confetti is sampled before every frame and remembered, because it may have stopped by
    // the time the end callback runs.
    RunUntil([&] {
        confetti = confetti || roulette->particlesWin[0]->IsPlaying();
        return ends > 0;
    });
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(confetti);
    EXPECT_FALSE(roulette->IsOpen());
}

} // namespace
} // namespace game::testing
