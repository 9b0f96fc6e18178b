// The player's character: the hand's refill, throws at points and body parts, the throw sound
// switch, the pair of weapons, rebuilding the held weapon, the win effects and the fatal blow.
#include "engine/audio/audio_source.h"
#include "engine/render_data/particle_system.h"
#include "game/characters/throw_gun.h"
#include "game/weapons/weapon_double.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

// The hand's cycle: a weapon is there once Start returns, a throw empties the hand within the
// call, and a new weapon comes 0.3 s later. The wait counts game time, so a frozen game also holds
// back the refill.
TEST(PlayerTest, TheHandIsFilledOnTheFirstFrameAndAgainAfterTheRefillTimeOfGameTime) {
    Arena arena;
    arena.Start();
    WeaponLogic* first = arena.player->weaponInHands.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Object().Parent(), arena.hand);
    EXPECT_EQ(first->Object().LocalPosition(), Vec3(0.1f, 0.2f, 0.3f));
    first->Object().SetLocalPosition({5.0f, 5.0f, 5.0f});
    arena.Frames(1);
    EXPECT_EQ(first->Object().LocalPosition(), Vec3(0.1f, 0.2f, 0.3f)); // put back every frame

    arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr);
    EXPECT_TRUE(arena.player->weaponInHands.IsEmpty());
    arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr); // an empty hand drops the request

    arena.engine.GetTime().SetTimeScale(0.0f);
    arena.Frames(120);
    EXPECT_TRUE(arena.player->weaponInHands.IsEmpty()); // no refill while frozen
    arena.engine.GetTime().SetTimeScale(1.0f);
    // Game time stood still during the 120 frozen frames, so this is still the moment of the
    // throw, and the 0.3 s are measured from there.
    const double thrown = arena.engine.GetTime().GameTime();
    ASSERT_TRUE(arena.RunUntil([&] { return arena.player->weaponInHands.IsAlive(); }, 1.0));
    EXPECT_NEAR(arena.engine.GetTime().GameTime() - thrown, 0.3, 1.5 * ArenaDt);
    // The refill builds another weapon; the thrown one does not come back to the hand.
    EXPECT_NE(arena.player->weaponInHands.Get(), first);
}

TEST(PlayerTest, AThrowAtABodyPartNeedsThePartAndAThrowAtAPointOnlyRecordsTheStruckObject) {
    Arena arena;
    engine::SceneObject& floor = arena.engine.CreateObject("Floor");
    arena.Start();
    // Kept as a reference because the throw empties weaponInHands while the weapon itself flies on
    // and is examined below.
    WeaponLogic& held = *arena.player->weaponInHands;

    // Without a body part there is nothing to aim at: the request is dropped and the weapon stays
    // in the hand.
    arena.player->ThrowWeaponSpecific(nullptr, Vec3(1.0f));
    EXPECT_EQ(arena.player->weaponInHands.Get(), &held);

    arena.player->ThrowWeapon({0.5f, 0.0f, 20.0f}, &floor);
    EXPECT_EQ(held.specificTarget.Get(), &floor);
    // specificTarget is filled by both kinds of throw, so it cannot tell them apart; IsSpecific
    // can.
    EXPECT_FALSE(held.IsSpecific());
    EXPECT_TRUE(held.throwRequired);
    // The weapon looks at its point, with the quarter turn about its forward axis.
    const Vec3 towards = glm::normalize(Vec3(0.5f, 0.0f, 20.0f) - held.Object().Position());
    // A roll about the forward axis leaves the forward direction as it was, so this comparison
    // holds whatever the quarter turn does.
    EXPECT_NEAR(engine::AngleBetween(held.Object().Forward(), towards), 0.0f, 0.1f);
    // A throw that finds its weapon logs "true"; the animation's event with nothing prepared logs
    // "false", as the next test shows.
    EXPECT_TRUE(arena.engine.GetLog().HasInfo("true"));
}

TEST(PlayerTest, TheThrowAnimationsEventFindsNothingPreparedAndOnlyLogs) {
    Arena arena;
    engine::SceneObject& model = arena.engine.CreateObject("Model", arena.playerObject);
    ThrowGun& relay = model.AddBehaviour<ThrowGun>();
    arena.Start();
    arena.Frames(1);
    WeaponLogic* held = arena.player->weaponInHands.Get();
    relay.IAmThrowingAnim();
    EXPECT_TRUE(arena.engine.GetLog().HasInfo("false"));
    // ThrowWeapon sends the weapon off by itself, without waiting for the animation. The event
    // must therefore leave the weapon in the hand alone, or one throw could cost two.
    EXPECT_EQ(arena.player->weaponInHands.Get(), held);
}

// soundOn is used only when there is a save manager; without one the throw is expected to be
// silent.
struct SoundCase {
    const char* name;
    bool withSaveManager;
    bool soundOn;
    bool plays;
};

class PlayerSoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(PlayerSoundTest, TheThrowIsHeardOnlyWithTheSavedSoundSwitchOn) {
    const SoundCase& c = GetParam();
    Arena arena;
    auto& source = arena.playerObject->AddBehaviour<engine::AudioSource>();
    source.clip = arena.content.Assets().Reference<engine::AudioClip>("TestThud");
    if (c.withSaveManager) arena.save.emplace(arena.engine);
    arena.Start();
    // Switched after Start, so the player has to read the setting when it throws; a value
    // remembered from Start would miss the change.
    if (arena.save) arena.save->sound = c.soundOn;

    arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr);
    // No frame runs in between: the sound starts within the throw itself.
    EXPECT_EQ(source.IsPlaying(), c.plays);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerSoundTest,
                         ::testing::Values(SoundCase{"SoundOn", true, true, true},
                                           SoundCase{"SoundOff", true, false, false},
                                           SoundCase{"NoSaveManager", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerTest, EightThrowsOfTheDualKnifeSendSixteenBladesAndLeaveOneWeaponInTheHand) {
    Arena arena(TAPSTRIKE_CONTENT_DIR, "DualKnifeWeapon");
    arena.Start();
    const auto bladesInHand = [&] { return Arena::CountIn(*arena.hand, "Blade"); };
    ASSERT_TRUE(arena.player->weaponInHands.IsAlive());
    ASSERT_EQ(bladesInHand(), 2) << "a pair";

    int throws = 0;
    // The condition is also the driver: whenever the hand is full again it throws once more, until
    // eight throws are made.
    ASSERT_TRUE(arena.RunUntil(
        [&] {
            if (throws < 8 && arena.player->weaponInHands) {
                WeaponLogic& first = *arena.player->weaponInHands;
                // Fetched before the throw, because weaponInHands is empty afterwards and no
                // longer leads to the pair.
                engine::SceneObject* second = first.weaponDouble->SecondWeapon();
                arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr);
                // A held pair is one child of the hand, with the second blade below the first. The
                // throw has to hang the second on the hand itself, or it would fly off with the
                // first.
                EXPECT_EQ(second->Parent(), arena.hand) << "until its follow-up";
                EXPECT_EQ(first.Object().Parent(), nullptr) << "the first flies";
                ++throws;
            }
            return throws == 8;
        },
        10.0));
    arena.Frames(30); // the last follow-up leaves 0.2 s after its throw
    ASSERT_TRUE(arena.RunUntil([&] { return arena.player->weaponInHands.IsAlive(); }, 1.0));

    EXPECT_EQ(arena.hand->ChildCount(), 1u) << "one weapon in the hand, no stray blades";
    EXPECT_EQ(bladesInHand(), 2) << "the next pair";
    // The blades of the new pair are taken off the total, which leaves the thrown ones: 8 × 2 =
    // 16.
    EXPECT_EQ(arena.CountNamed("Blade") - bladesInHand(), 16) << "both blades of eight throws";
}

// A follow-up comes from either the pair or the bonus, and the two do not add up: a pair under the
// bonus still sends 2, not 3. The follow-up also does not depend on the first weapon, so with the
// first destroyed the second still flies and the count is 1.
TEST(PlayerTest, APairAlwaysThrowsItsSecondBladeAndTheDualKnifeBonusGivesASingleWeaponOne) {
    struct Case {
        const char* story;
        const char* weapon;
        BonusType bonus;
        bool firstBlownUp; // the first is gone before its follow-up (a charge it touched)
        int flying;        // weapons out of the hand after one throw and its follow-up
    };
    const Case cases[] = {
        {"a knife", "TestKnifeData", BonusType::none, false, 1},
        {"a knife under the dual-knife bonus", "TestKnifeData", BonusType::dualKnife, false, 2},
        {"a knife under another bonus", "TestKnifeData", BonusType::tnt, false, 1},
        {"a pair", "TestDualData", BonusType::none, false, 2},
        {"a pair under the dual-knife bonus: still one follow-up", "TestDualData",
         BonusType::dualKnife, false, 2},
        {"a pair whose first blade is gone", "TestDualData", BonusType::none, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Arena arena;
        // Set before Start, because the hand is already filled from it when Start returns.
        arena.progress->currentWeapon = arena.content.Assets().Reference<WeaponData>(c.weapon);
        arena.bonus.emplace(arena.engine);
        arena.bonus->bonus = c.bonus;
        arena.Start();
        WeaponLogic& first = *arena.player->weaponInHands;
        // Copied as a string, since the object may be gone by the time its name is counted.
        const std::string name = first.Object().Name();
        arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr);
        if (c.firstBlownUp) first.Object().Destroy();
        // The follow-up comes after 0.2 s, or 12 frames, and the refill after 0.3 s, or 18.
        // Fifteen frames lie between them; a change to either time has to keep this gap.
        arena.Frames(15); // 0.25 s: past the follow-up, before the hand refills

        EXPECT_EQ(arena.hand->ChildCount(), 0u) << "nothing is left in the hand";
        // The follow-up flies under the same name as the first weapon, so one name counts both.
        EXPECT_EQ(arena.CountNamed(name), c.flying);
        EXPECT_EQ(arena.CountNamed("Second"), 0) << "every weapon out flies as one blade";
    }
}

TEST(PlayerTest, RebuildingTheHeldWeaponKeepsItsPlaceAndAnEmptyHandGetsOneAtOnce) {
    Arena arena;
    arena.Start();
    WeaponLogic& old = *arena.player->weaponInHands;
    // Copied before the rebuild, which gives up the old weapon.
    const Vec3 place = old.Object().Position();
    arena.player->currentWeapon = arena.content.Assets().Reference<WeaponData>("TestDualData");
    arena.player->UpdateWeaponInHands();
    WeaponLogic& rebuilt = *arena.player->weaponInHands;
    EXPECT_NE(&rebuilt, &old);
    // Destruction is deferred: until a frame runs the old object can still be asked about its
    // state.
    EXPECT_TRUE(old.Object().IsBeingDestroyed());
    EXPECT_EQ(rebuilt.Object().Name(), "Test dual knife");
    EXPECT_NEAR(glm::distance(rebuilt.Object().Position(), place), 0.0f, 1e-5f);

    arena.player->ThrowWeapon({0.0f, 1.5f, 50.0f}, nullptr);
    const float timer = arena.player->Timer();
    // With an empty hand the rebuild does not wait for the refill, and it leaves the refill timer
    // as it stands.
    arena.player->UpdateWeaponInHands();
    ASSERT_TRUE(arena.player->weaponInHands.IsAlive());
    EXPECT_EQ(arena.player->weaponInHands->Object().Parent(), arena.hand);
    EXPECT_FLOAT_EQ(arena.player->Timer(), timer);
}

TEST(PlayerTest, TheWinEffectsPlayInOrder) {
    Arena arena;
    auto& a = arena.engine.CreateObject("WinA", arena.playerObject)
                  .AddBehaviour<engine::ParticleSystem>();
    auto& b = arena.engine.CreateObject("WinB", arena.playerObject)
                  .AddBehaviour<engine::ParticleSystem>();
    // Otherwise Start could set them playing, and the check after the call would prove nothing.
    a.playOnStart = b.playOnStart = false;
    arena.player->particlesWin = {engine::Ref<engine::ParticleSystem>(a),
                                  engine::Ref<engine::ParticleSystem>(b)};
    arena.Start();
    EXPECT_FALSE(a.IsPlaying());
    arena.player->InitParticleShoot();
    // Both run as soon as the call returns, with no frame in between.
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
}

// The blow only opens the window and freezes time; the answer decides. A decline kills the player
// and costs one loss, a rescue does neither, and both must set the time scale back to 1 or the
// game would stay frozen.
TEST(PlayerTest, AFatalBlowFreezesTimeADeclineLosesTheLevelOnceAndARescueLivesOn) {
    for (const bool rescued : {false, true}) {
        Arena arena;
        arena.secondChance.emplace(arena.engine);
        arena.Start();
        arena.player->GetDamageAndCheckAlive(1000.0f, nullptr, false, Vec3(0.0f));
        EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 0.0f);
        EXPECT_TRUE(arena.secondChance->open);
        arena.player->GetDamageAndCheckAlive(1000.0f, nullptr, false,
                                             Vec3(0.0f)); // ignored meanwhile
        // The second blow opened no further window, so a single answer is enough to settle the
        // matter.
        EXPECT_EQ(arena.secondChance->offers, 1);
        if (rescued) {
            arena.secondChance->Rescue();
        } else {
            arena.secondChance->Decline();
        }
        EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f) << rescued;
        EXPECT_EQ(arena.player->alive, rescued);
        EXPECT_EQ(arena.level.losses, rescued ? 0 : 1);
    }
}

// A second-chance window is available here, so zero offers show that the ended level stops the
// blow before the window is asked. Otherwise a level already won could freeze again or be counted
// as lost.
TEST(PlayerTest, OnceTheLevelHasEndedABlowChangesNothing) {
    Arena arena;
    arena.secondChance.emplace(arena.engine);
    arena.Start();
    arena.level.ended = true; // won, and a charge goes off late
    arena.player->GetDamageAndCheckAlive(1000.0f, nullptr, false, Vec3(0.0f));
    EXPECT_TRUE(arena.player->alive);
    EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);
    EXPECT_EQ(arena.secondChance->offers, 0);
    EXPECT_EQ(arena.level.losses, 0);
}

} // namespace
} // namespace game::testing
