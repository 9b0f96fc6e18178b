// The bonus roulette: the skipped first offers, the roll's choice and its timing, the window's
// end state, an advert closed early, and the one level a bonus serves.
#include "engine/assets/content.h"
#include "engine/render_data/particle_system.h"
#include "engine/storage/storage.h"
#include "game/ads/ads_types.h"
#include "game/ads/bonus_by_ads.h"
#include "game/level/level_controller.h"
#include "game/records/bonuses_loader_config.h"
#include "game/records/records_types.h"
#include "tests/game/ads/rewarded_window_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace game::testing {
namespace {

using engine::SceneObject;

// Plays the bonus roulette as a player would meet it: an offer, an advert, a roll, and the bonus
// carried into one level. Build wires a roulette with a chosen number of tiles, Offer asks for the
// window and counts ends in a callback, and Roll chains the whole path from offer to closed
// window. The stored counter of skipped offers and the static current bonus are shared state, so
// the counter has to reach its threshold and a rewarded advert has to be ready before an offer
// opens the window. The last two tests need no roulette and check the table that maps a bonus to
// its weapon.
class BonusByAdsTest : public ::testing::Test, public RewardedWindowFixture {
public:
    void SetUp() override { StartAdverts(); }

    /// The roulette with one tile (icon, caption, frame, glow) per bonus, through its start step.
    void Build(int frames) {
        // The roulette sits on the root and the window on a child, so hiding the window leaves the
        // object that runs the roll active.
        SceneObject& root = game.engine.CreateObject("Roulette");
        roulette = &root.AddBehaviour<BonusByAds>();
        SceneObject& window = game.engine.CreateObject("Window", &root);
        roulette->bonusesWindow = window;
        for (int j = 0; j < frames; ++j) {
            SceneObject& tile = game.engine.CreateObject("Tile", &window);
            auto& variant = tile.AddBehaviour<BonusVariant>();
            variant.contentImages.emplace_back(
                game.engine.CreateObject("Icon", &tile).AddBehaviour<engine::Image>());
            variant.contentTexts.emplace_back(
                game.engine.CreateObject("Caption", &tile).AddBehaviour<engine::TextLabel>());
            SceneObject& frame = game.engine.CreateObject("Frame", &tile);
            // Frames start dark; the roll test recognises a step by a frame's alpha arriving at 1.
            frame.AddBehaviour<engine::Image>().SetAlpha(0.0f);
            SceneObject& glow = game.engine.CreateObject("Glow", &tile);
            glow.SetActive(false);
            // The three lists run in parallel: index j means the same tile in each, and the tests
            // read frame, glow and variant with one j.
            roulette->bonusVariants.emplace_back(variant);
            roulette->activeFrames.emplace_back(frame);
            roulette->particleImages.emplace_back(glow);
        }
        launch = &game.engine.CreateObject("Launch", &window).AddBehaviour<engine::Button>();
        close = &game.engine.CreateObject("Close", &window).AddBehaviour<engine::Button>();
        roulette->launchButton = *launch;
        roulette->closeButton = *close;
        confetti =
            &game.engine.CreateObject("Confetti", &root).AddBehaviour<engine::ParticleSystem>();
        // The roll test takes the first emission as the moment of the reveal, so the confetti must
        // not play by itself at the start.
        confetti->playOnStart = false;
        roulette->particlesWin.emplace_back(*confetti);
        window.SetActive(false);
        // The references above are set before this frame because the start step runs in it.
        game.engine.Frame(Dt);
    }

    // A skipped offer calls back at once, an opened one when its window closes, so ends grows by
    // one per offer either way.
    void Offer() {
        roulette->ShowBonusesWindow([this] { ++ends; });
    }
    // The default of -1 tells a missing key apart from a stored count of 0.
    [[nodiscard]] int Tries() { return game.Store().GetInteger(BonusByAds::bonusShowTries, -1); }
    [[nodiscard]] engine::Image& FrameImage(std::size_t j) const {
        return *roulette->activeFrames[j]->FindBehaviour<engine::Image>();
    }
    [[nodiscard]] BonusVariant& Tile(std::size_t j) const { return *roulette->bonusVariants[j]; }

    /// Offers the roulette past its skipped offers, watches the advert and runs the roll to its
    /// end; returns the bonus chosen as the roll began.
    BonusType Roll(float dt = Dt) {
        // Puts the counter at its threshold; below it the offer would be skipped and there would
        // be no window to tap.
        game.Store().SetInteger(BonusByAds::bonusShowTries, BonusByAds::SkippedOffers);
        LoadRewarded();
        // Ends accumulate over a test, so a roll compares with the count it started from.
        const int endsBefore = ends;
        Offer();
        EXPECT_TRUE(roulette->IsOpen());
        Tap(*launch);
        WatchRewarded();
        // Read before the animation runs: the reward itself settles the bonus, and the roll merely
        // shows it.
        const BonusType chosen = BonusByAds::CurrentBonus();
        RunUntil([&] { return ends > endsBefore; }, 30.0, dt);
        // Fails both when the roll times out after 30 s and when the end is reported twice.
        EXPECT_EQ(ends, endsBefore + 1);
        return chosen;
    }
    /// Makes the roll's next draw give frame `id` of `frames`.
    void NextDrawGives(int id, int frames) {
        // The probe is a copy, so looking at its draw leaves the engine's generator where it was.
        // While the copy does not give the id, one real draw is thrown away and the copy is taken
        // again. If the coming draws are 0, 1, 2 and the id is 2, two draws are dropped and the
        // next one gives 2. An id outside [0, frames) would loop forever.
        engine::Random& random = game.engine.GetRandom();
        for (engine::Random probe = random; probe.Range(0, frames) != id; probe = random)
            (void)random.Range(0, frames);
    }

    BonusByAds* roulette = nullptr;
    engine::Button* launch = nullptr;
    engine::Button* close = nullptr;
    engine::ParticleSystem* confetti = nullptr;
    // Not reset between the offers of one test, so the expected values are running totals.
    int ends = 0;
};

TEST_F(BonusByAdsTest, TheFirstTwoOffersEverAreSkippedAndLaterOnesNeedAReadyAdvert) {
    Build(3);
    ASSERT_FALSE(game.Store().HasKey(BonusByAds::bonusShowTries)) << "a fresh store";
    for (int offer = 1; offer <= 2; ++offer) {
        Offer();
        EXPECT_FALSE(roulette->IsOpen());
        EXPECT_EQ(ends, offer) << "the skipped offer ends at once";
        EXPECT_EQ(Tries(), offer);
    }

    Offer();
    EXPECT_TRUE(roulette->IsOpen());
    EXPECT_TRUE(launch->CanBeClicked());
    EXPECT_EQ(Tries(), 2) << "an offer shown leaves the counter alone";
    EXPECT_EQ(ends, 2);
    Offer(); // asked again while open: the open offer keeps its place
    // The repeated request reports its own end immediately, making 3; the window's original
    // callback is still waiting and brings 4 when the window is closed.
    EXPECT_EQ(ends, 3);
    Tap(*close);
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_EQ(ends, 4);
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::none);

    game.Ads().SetReady(sdk::AdFormat::Rewarded, false);
    Offer();
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_EQ(ends, 5);
    EXPECT_EQ(Tries(), 3) << "an offer without an advert counts as skipped";

    // The advert is still not ready, so this offer is skipped and would be counted; adding one to
    // the largest int would overflow, hence the count has to stay.
    game.Store().SetInteger(BonusByAds::bonusShowTries, std::numeric_limits<int>::max());
    Offer();
    EXPECT_EQ(Tries(), std::numeric_limits<int>::max()) << "the count stops at the top";
}

TEST_F(BonusByAdsTest, EachRollDiffersFromTheLastResultsAndOneFrameAlwaysGivesTheDualKnife) {
    struct Case {
        int frames;
        int rolls;
    };
    for (const Case c : {Case{3, 9}, Case{1, 3}}) {
        SCOPED_TRACE(c.frames);
        if (roulette != nullptr) { // a fresh roulette for each case
            roulette->Object().Destroy();
            game.engine.Frame(Dt);
        }
        Build(c.frames);
        // The current bonus is static and the first case ended with one set, so in the second case
        // this also shows that it does not outlive the destroyed roulette.
        EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::none) << "before any roll";
        std::vector<int> results;
        for (int r = 0; r < c.rolls; ++r)
            results.push_back(static_cast<int>(Roll()));

        // With a single frame, ruling out recent results would leave nothing to draw, so repeats
        // are allowed here.
        if (c.frames == 1) {
            EXPECT_EQ(results, std::vector<int>(3, static_cast<int>(BonusType::dualKnife)));
            continue;
        }
        EXPECT_EQ(std::set<int>(results.begin(), results.begin() + 3), (std::set<int>{1, 2, 3}));
        // The last two results are ruled out, which leaves one of three bonuses. After 2, 3, 1
        // neither 3 nor 1 may come, so 2 follows, the result from three rolls back.
        for (std::size_t i = 3; i < results.size(); ++i) {
            EXPECT_EQ(results[i], results[i - 3]) << "roll " << i << " can only repeat three back";
        }
        EXPECT_EQ(roulette->LastBonuses().size(), 2u);
    }
}

TEST_F(BonusByAdsTest, ARollTakesTwelveSlowingStepsThenRevealsPulsesAndClosesTheWindow) {
    Build(3);
    // Holds only while nothing else draws from the engine's generator before the reward arrives.
    // Frame 2 stands for cubeExplode.
    NextDrawGives(2, 3);
    game.Store().SetInteger(BonusByAds::bonusShowTries, BonusByAds::SkippedOffers);
    Offer();
    Tap(*launch);
    WatchRewarded();
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::cubeExplode) << "chosen before any animation";
    EXPECT_FALSE(launch->Object().ActiveSelf());
    EXPECT_FALSE(close->Object().ActiveSelf());

    // Sample in millisecond frames: a step begins when its frame lights up fully.
    constexpr float Ms = 0.001f;
    struct Step {
        double at;
        std::size_t frame;
    };
    std::vector<Step> steps;
    std::vector<float> alpha(3, 0.0f);
    double revealedAt = -1.0;
    float biggestTile = 1.0f;
    bool revealLooksRight = false;
    RunUntil(
        [&] {
            const double now = game.engine.GetTime().RealTime();
            for (std::size_t j = 0; j < 3; ++j) {
                const float a = FrameImage(j).colour.a;
                // Records the change to full alpha, not the state, so a frame that stays lit over
                // many samples counts as one step.
                if (a == 1.0f && alpha[j] != 1.0f) steps.push_back({now, j});
                alpha[j] = a;
            }
            biggestTile = std::max(biggestTile, Tile(2).Object().LocalScale().x);
            // Taken once, at the first sample with confetti, because the look is compared at the
            // reveal and the closing window resets it later.
            if (revealedAt < 0.0 && confetti->IsEmitting()) {
                revealedAt = now;
                revealLooksRight = roulette->particleImages[2]->ActiveSelf() &&
                                   !roulette->particleImages[0]->ActiveSelf() &&
                                   Tile(0).contentImages[0]->colour.a == Tile(0).HideFactor() &&
                                   Tile(1).contentTexts[0]->colour.a == Tile(1).HideFactor() &&
                                   Tile(2).contentImages[0]->colour.a == 1.0f &&
                                   FrameImage(2).colour.a == 1.0f &&
                                   FrameImage(0).colour.a == 0.3f && FrameImage(1).colour.a == 0.3f;
            }
            return ends > 0;
        },
        30.0, Ms);

    ASSERT_EQ(steps.size(), 12u);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        // Steps walk the frames in order and wrap around; the twelfth has index 11, and 11 % 3 = 2
        // is the drawn frame.
        EXPECT_EQ(steps[s].frame, s % 3) << "step " << s + 1;
        if (s + 1 < steps.size()) {
            // Gaps grow in equal parts of 0.45 s: 0.0375 s after the first step, 0.4125 s after
            // the eleventh, about 2.48 s in total.
            const double expected = 0.45 * static_cast<double>(s + 1) / 12.0;
            EXPECT_NEAR(steps[s + 1].at - steps[s].at, expected, 2.0 * Ms) << "step " << s + 1;
        }
    }
    // Another growing gap here would be 0.45 s and move the reveal to 1.45 s after the last step.
    EXPECT_NEAR(revealedAt - steps.back().at, 1.0, 2.0 * Ms) << "no wait behind the final step";
    EXPECT_TRUE(revealLooksRight);
    EXPECT_NEAR(biggestTile, 1.15f, 1e-4f);

    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(roulette->IsOpen());
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(FrameImage(j).colour.a, 0.0f);
        EXPECT_EQ(roulette->activeFrames[j]->LocalScale(), engine::Vec3(1.0f));
        // Each pulse ends one step above 1: the won tile keeps 1 + 0.15 / 30.
        EXPECT_EQ(Tile(j).Object().LocalScale(),
                  engine::Vec3(j == 2 ? 1.0f + 0.15f * 1.0f / 30.0f : 1.0f));
        EXPECT_EQ(Tile(j).contentImages[0]->colour.a, 1.0f);
        EXPECT_EQ(Tile(j).contentTexts[0]->colour.a, 1.0f);
        EXPECT_FALSE(roulette->particleImages[j]->ActiveSelf());
    }
    EXPECT_TRUE(roulette->alreadyClosed);
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::cubeExplode) << "kept after the window closed";
}

TEST_F(BonusByAdsTest, AnAdvertClosedBeforeItsRewardLeavesTheWindowToBeClosed) {
    Build(3);
    const BonusType before = Roll();
    LoadRewarded();
    Offer();
    game.engine.RunFor(1.2); // the idle glow is lighting a frame
    Tap(*launch);
    CloseRewardedEarly();
    // Long enough for the roughly 2.5 s of steps seen in the roll test, so a roll started without
    // a reward would show up here.
    game.engine.RunFor(3.0);
    EXPECT_TRUE(roulette->IsOpen());
    for (std::size_t j = 0; j < 3; ++j)
        EXPECT_EQ(FrameImage(j).colour.a, 0.0f) << "dark, glow stopped";
    EXPECT_TRUE(launch->CanBeClicked());
    // An advert without its reward does not clear the bonus won earlier.
    EXPECT_EQ(BonusByAds::CurrentBonus(), before);

    Tap(*close);
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_EQ(ends, 2);
    WatchRewarded(); // a reward that arrives after all starts no roll
    // Outlasts the steps and the one-second wait before a reveal, together about 3.5 s.
    game.engine.RunFor(6.0);
    EXPECT_FALSE(roulette->IsOpen());
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(BonusByAds::CurrentBonus(), before);
}

TEST_F(BonusByAdsTest, ABonusServesTheNextLevelThatStartsAndEndsWithIt) {
    Build(3);
    LevelController* wonLevel = &MakeLevel("Won level");
    const BonusType bonus = Roll();
    ASSERT_NE(bonus, BonusType::none);

    wonLevel->Object().Destroy(); // Next: the level goes, the next one loads
    game.engine.Frame(Dt);
    LevelController& next = MakeLevel("Next level");
    // The new level's startGame is still false here, so a level that is not running does not by
    // itself use up the bonus.
    game.engine.RunFor(1.0);
    EXPECT_EQ(BonusByAds::CurrentBonus(), bonus) << "waiting on the main menu";
    next.startGame = true;
    game.engine.RunFor(1.0);
    EXPECT_EQ(BonusByAds::CurrentBonus(), bonus) << "the level plays with it";
    // The bonus ends on the change from running to not running, and one frame is enough to notice
    // it.
    next.startGame = false; // won or lost
    game.engine.Frame(Dt);
    EXPECT_EQ(BonusByAds::CurrentBonus(), BonusType::none);
    EXPECT_FALSE(roulette->alreadyClosed);
}

TEST(BonusesLoaderConfig, MapsEachBonusToItsWeaponFromTheContentsTable) {
    TestEngine game;
    // Without the asset the lookup gives null and logs an error; it succeeds further down once the
    // asset exists, so the miss is not remembered.
    EXPECT_EQ(BonusesLoaderConfig::Instance(game.engine), nullptr);
    EXPECT_TRUE(game.engine.GetLog().HasErrorContaining("no BonusesLoaderConfig asset"));

    engine::AssetStore& assets = game.engine.Module<engine::Content>().Assets();
    WeaponData& tnt = assets.Add<WeaponData>("TNT");
    WeaponData& cubes = assets.Add<WeaponData>("Cube burst");
    auto& config = assets.Add<BonusesLoaderConfig>(std::string(BonusesLoaderConfig::AssetName));
    // Covers the ways a lookup can turn out: a row without a weapon, a bonus listed twice, and
    // none, which has no row. The first and the last both give null.
    config.bonusDatas = {{BonusType::dualKnife, {}},
                         {BonusType::tnt, assets.Reference<WeaponData>("TNT")},
                         {BonusType::cubeExplode, assets.Reference<WeaponData>("Cube burst")},
                         {BonusType::tnt, assets.Reference<WeaponData>("Cube burst")}};
    ASSERT_EQ(BonusesLoaderConfig::Instance(game.engine), &config);

    struct Case {
        BonusType bonus;
        const WeaponData* weapon;
    };
    for (const Case c : {Case{BonusType::none, nullptr}, Case{BonusType::dualKnife, nullptr},
                         Case{BonusType::tnt, &tnt}, Case{BonusType::cubeExplode, &cubes}}) {
        SCOPED_TRACE(static_cast<int>(c.bonus));
        EXPECT_EQ(config.GetBonusWeapon(c.bonus), c.weapon) << "the first row of a bonus wins";
    }
}

TEST(BonusesLoaderConfig, IsARecordAssetOfTheContentFolderNamingWeaponAssets) {
    TestEngine game;
    engine::Content& content = game.engine.Module<engine::Content>();
    // The record types are registered before the folder is opened, so that its files can be read
    // as those types.
    RegisterRecordsTypes(content.Types().behaviours, content.Types().assets);
    const engine::ContentErrors errors =
        content.Open(TAPSTRIKE_TEST_DATA_DIR "/game/ads/bonus_table");
    ASSERT_TRUE(errors.empty()) << engine::FormatErrors(errors);

    const BonusesLoaderConfig* config = BonusesLoaderConfig::Instance(game.engine);
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->bonusDatas.size(), 3u);
    EXPECT_EQ(config->GetBonusWeapon(BonusType::dualKnife), nullptr);
    ASSERT_NE(config->GetBonusWeapon(BonusType::tnt), nullptr);
    EXPECT_EQ(config->GetBonusWeapon(BonusType::tnt)->weaponName, "Dynamite");
    // Compares addresses: the table has to refer to the very asset held in the store, not to an
    // equal copy.
    EXPECT_EQ(config->GetBonusWeapon(BonusType::cubeExplode),
              content.Assets().Find<WeaponData>("CubeBurst"));
}

} // namespace
} // namespace game::testing
