// The thrown weapon: flight to a point, hits on characters (headshot or not), loose objects,
// sticking, the removal of a weapon that arrived untouched, and a weapon in the hand that
// touches nothing until it is released.
#include "engine/audio/audio_source.h"
#include "game/characters/kill_zone.h"
#include "game/weapons/tnt_logic.h"
#include "game/weapons/weapon_logic.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

/// A character that records the hits it is handed instead of dying.
class HitRecorder final : public Human {
public:
    struct Hit {
        float damage;
        bool headshot;
        Vec3 force;
    };
    std::vector<Hit> hits;
    // Only records, and leaves the character alive, so its object stays in the scene for the
    // checks and a second blow would show up as a second entry. The object passed with the hit is
    // dropped.
    void GetDamageAndCheckAlive(float damage, engine::SceneObject*, bool headshot,
                                const Vec3& force) override {
        hits.push_back({damage, headshot, force});
    }
};

// Held needs Start to have run, since the hand is filled in the first frame. Call it before a
// throw: the reference stays with that weapon, while the player's weaponInHands moves on to the
// next one.
struct WeaponArena : Arena {
    /// The weapon in the hand after the first frame.
    WeaponLogic& Held() {
        EXPECT_TRUE(player->weaponInHands.IsAlive()) << "the hand is empty";
        return *player->weaponInHands;
    }
};

TEST(WeaponLogicTest, AThrowAtTheSkyFliesAt85ArrivesJumpsUpAndGoes15SecondsLater) {
    WeaponArena arena;
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    // Outlives the weapon: once the object is destroyed at the end of the test, only this
    // reference may still be asked about it.
    const engine::Ref<engine::SceneObject> object(weapon.Object());
    const Vec3 target{0.0f, 1.5f, 1000.0f};
    arena.player->ThrowWeapon(target, nullptr);
    EXPECT_EQ(object->Parent(), nullptr);
    EXPECT_FLOAT_EQ(weapon.speed, 85.0f);
    EXPECT_FLOAT_EQ(weapon.damage, 40.0f);

    arena.Frames(60);
    // A frame's flight is about 1.4 units, so the tolerance of 2 allows for the throw being off by
    // one frame.
    EXPECT_NEAR(glm::distance(object->Position(), arena.hand->Position()), 85.0f, 2.0f);
    // About 11.8 s for 1000 units.
    ASSERT_TRUE(arena.RunUntil([&] { return weapon.Ended(); }, 12.5));
    EXPECT_NEAR(arena.engine.GetTime().GameTime(), 1000.0 / 85.0, 0.1);
    // Arrival at a point lifts the weapon one unit, hence the added (0, 1, 0).
    EXPECT_NEAR(glm::distance(object->Position(), target + Vec3(0, 1, 0)), 0.0f, 0.6f);
    const double arrived = arena.engine.GetTime().GameTime();
    ASSERT_TRUE(arena.RunUntil([&] { return object.IsGone(); }, 16.0));
    EXPECT_NEAR(arena.engine.GetTime().GameTime() - arrived, 15.0, 0.1);
}

TEST(WeaponLogicTest, APointModeWeaponWithTheZeroTargetNeverMoves) {
    WeaponArena arena;
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    // The zero vector stands for no target: the weapon leaves the hand but never starts a flight.
    arena.player->ThrowWeapon(Vec3(0.0f), nullptr);
    arena.playerObject->Translate({10.0f, 0.0f, 0.0f}); // the next weapon is made elsewhere
    // Read after the player has moved, which also shows that the released weapon no longer follows
    // the hand.
    const Vec3 released = weapon.Object().Position();
    arena.Frames(120);
    // Exact equality is intended, as not even one step of flight may be taken.
    EXPECT_EQ(weapon.Object().Position(), released);
    EXPECT_FALSE(weapon.Ended());
}

// What varies is whether the struck part carries a DeathBlow; damage and headshot are what the
// character must then be handed.
struct HitCase {
    const char* name;
    bool onVitalSpot;
    float damage;
    bool headshot;
};

class WeaponHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(WeaponHitTest, ACharacterHitGetsTheBlowTheEffectThePulseTheSoundAndTheWeaponSticks) {
    const HitCase& c = GetParam();
    WeaponArena arena;
    engine::SceneObject& body = arena.engine.CreateObject("Target");
    body.SetPosition({0.5f, 0.0f, 8.0f});
    auto& target = body.AddBehaviour<HitRecorder>();
    // The type decides whether the blow is dealt at all: a Player in the same place is handed
    // none, as a later test shows.
    target.humanType = HumanType::Enemy;
    // The collider sits on a child, so the weapon has to find the character above the part it
    // touched. The part ends up at (0.5, 1.5, 8).
    engine::SceneObject& part = arena.engine.CreateObject("Part", &body);
    part.SetLocalPosition({0.0f, 1.5f, 0.0f});
    if (c.onVitalSpot) part.AddBehaviour<DeathBlow>();
    part.AddBehaviour<engine::SphereCollider>().isTrigger = true;
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    // A baseline, so that only pulses caused by the throw are counted.
    const auto pulses = arena.services.GetHaptics().PulseCount();

    arena.player->ThrowWeaponSpecific(&part, part.Position());
    ASSERT_TRUE(arena.RunUntil([&] { return !target.hits.empty(); }, 1.0));
    // One frame beyond the contact gives a repeated hit the chance to appear before the count is
    // checked.
    arena.engine.Frame(ArenaDt);

    ASSERT_EQ(target.hits.size(), 1u);
    EXPECT_FLOAT_EQ(target.hits[0].damage, c.damage);
    EXPECT_EQ(target.hits[0].headshot, c.headshot);
    if (c.headshot) {
        // From the struck part's object to the weapon at the contact (where it stuck).
        EXPECT_NEAR(
            glm::distance(target.hits[0].force, weapon.Object().Position() - part.Position()), 0.0f,
            1e-4f);
    } else {
        EXPECT_EQ(target.hits[0].force, Vec3(0.0f));
    }
    EXPECT_EQ(arena.services.GetHaptics().PulseCount(), pulses + 1);
    EXPECT_TRUE(weapon.Object().FindBehaviour<engine::AudioSource>()->IsPlaying());
    EXPECT_EQ(arena.level.weaponHits, 1);
    EXPECT_EQ(arena.CountNamed("Test hit"), 1);
    // Stuck: attached to the struck part, its own collider off, the flight over.
    EXPECT_EQ(weapon.Object().Parent(), &part);
    // With its collider off, a stuck weapon carried about by the body cannot go on to touch
    // others.
    EXPECT_FALSE(weapon.Object().FindBehaviour<engine::BoxCollider>()->IsEnabled());
    EXPECT_TRUE(weapon.Ended());
    const Vec3 stuck = weapon.Object().Position();
    // Moving the root carries the part, and with it the weapon, so the attachment holds through
    // the whole hierarchy.
    body.Translate({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(glm::distance(weapon.Object().Position(), stuck + Vec3(1, 0, 0)), 0.0f, 1e-4f);
}

// Away from a vital spot the blow is the thrown weapon's own damage of 40; on one it is raised to
// 1000 and flagged as a headshot.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponHitTest,
                         ::testing::Values(HitCase{"VitalSpot", true, 1000.0f, true},
                                           HitCase{"OtherPart", false, 40.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeaponLogicTest, ThePlayersOwnCharacterTakesNoDamageFromAWeapon) {
    WeaponArena arena;
    engine::SceneObject& body = arena.engine.CreateObject("Mirror");
    body.SetPosition({0.5f, 1.5f, 6.0f});
    auto& target = body.AddBehaviour<HitRecorder>();
    target.humanType = HumanType::Player;
    body.AddBehaviour<engine::SphereCollider>().isTrigger = true;
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    arena.player->ThrowWeaponSpecific(&body, body.Position());
    // Waits for the flight to end and not for a hit, because here no hit may ever be recorded.
    ASSERT_TRUE(arena.RunUntil([&] { return weapon.Ended(); }, 1.0));
    EXPECT_TRUE(target.hits.empty());
    EXPECT_EQ(arena.level.weaponHits, 1); // still counted, and stuck
    EXPECT_EQ(weapon.Object().Parent(), &body);
}

// Each case runs in two halves: the thing is laid over the held weapon and nothing may happen,
// then the same weapon is thrown at the same thing and must react. The second half proves that the
// quiet of the first was not due to a set-up that could never react.
TEST(WeaponLogicTest, AWeaponInTheHandTouchesNothingUntilItIsReleased) {
    enum class Held { Knife, GrenadeKnife, TntWeapon };
    enum class Touched { Hostage, Pit, TntCharge };
    struct Case {
        const char* story;
        Held held;
        Touched touched;
    };
    const Case cases[] = {
        {"a knife brushing a hostage", Held::Knife, Touched::Hostage},
        {"a grenade knife passing a pit", Held::GrenadeKnife, Touched::Pit},
        {"a TNT weapon passing a pit", Held::TntWeapon, Touched::Pit},
        {"a knife brushing a TNT charge", Held::Knife, Touched::TntCharge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        WeaponArena arena;
        // Counts the offers made when a blade strikes a hostage, which is how a hit on one becomes
        // visible here.
        arena.secondChance.emplace(arena.engine);
        if (c.held == Held::GrenadeKnife) {
            WeaponData& grenade = arena.content.Assets().Add<WeaponData>("TestGrenadeData");
            grenade.weaponPrefab.name = "TestGrenadeKnife";
            // Set before Start, so the very first weapon in the hand is already the grenade knife.
            arena.progress->currentWeapon =
                arena.content.Assets().Reference<WeaponData>("TestGrenadeData");
        }
        const Vec3 ahead{0.5f, 1.5f, 6.0f};
        engine::SceneObject* thing = nullptr;
        // A hostage's origin is at its feet and its collider's middle one unit higher; the pit and
        // the charge have theirs at the origin, so for them this stays zero.
        Vec3 centre{0.0f}; // from the thing's origin to the middle of its collider
        if (c.touched == Touched::Hostage) {
            thing = &arena.AddHostage(ahead).Object();
            centre = {0.0f, 1.0f, 0.0f};
        } else {
            thing = &arena.engine.CreateObject(c.touched == Touched::Pit ? "Pit" : "TNT");
            if (c.touched == Touched::Pit) {
                thing->AddBehaviour<KillZone>();
            } else {
                thing->AddBehaviour<TNTLogic>().blowPrefab.name = "TestBlast";
            }
            auto& box = thing->AddBehaviour<engine::BoxCollider>();
            box.isTrigger = true;
            box.size = {2.0f, 2.0f, 2.0f};
            thing->SetPosition(ahead);
        }
        arena.Start();
        WeaponLogic& weapon = arena.Held();
        // Added to the weapon itself after Start, since the weapon in the hand does not exist
        // before then.
        if (c.held == Held::TntWeapon)
            weapon.Object().AddBehaviour<TNTLogic>().blowPrefab.name = "TestBlast";
        // One test serves all the cases: the hostage answers with an offer, the pit and the charge
        // with a blast.
        const auto reacted = [&] {
            return arena.secondChance->offers > 0 || arena.CountNamed("Test blast") > 0;
        };

        // Subtracting centre puts the middle of the collider on the hand. For the hostage this
        // means a root one unit below it.
        thing->SetPosition(arena.hand->Position() - centre); // the player walks past it
        arena.Frames(10);
        EXPECT_EQ(arena.player->weaponInHands.Get(), &weapon) << "still in the hand";
        EXPECT_EQ(weapon.Object().Parent(), arena.hand);
        EXPECT_FALSE(weapon.Ended());
        EXPECT_FALSE(reacted()) << "no blast, no hit on the hostage";
        EXPECT_EQ(arena.level.weaponHits, 0);
        EXPECT_FLOAT_EQ(arena.engine.GetTime().TimeScale(), 1.0f);

        // Back on the line of the throw, with the collider's middle at (0.5, 1.5, 6).
        thing->SetPosition(ahead - centre);
        // Lets the overlap with the hand end first, so any reaction that follows belongs to the
        // throw.
        arena.Frames(2);
        arena.player->ThrowWeapon({0.5f, 1.5f, 40.0f}, nullptr);
        EXPECT_TRUE(arena.RunUntil(reacted, 1.0)) << "thrown, the same weapon reacts";
    }
}

// The tag and the body are both required; knocked is the expected outcome, which covers the push,
// the sticking and the end of the flight together.
struct LooseCase {
    const char* name;
    const char* tag;
    bool withBody;
    bool knocked;
};

class WeaponLooseObjectTest : public ::testing::TestWithParam<LooseCase> {};

TEST_P(WeaponLooseObjectTest, OnlyAnActiveObjectWithABodyIsKnockedAndStuckIn) {
    const LooseCase& c = GetParam();
    WeaponArena arena;
    engine::SceneObject& crate = arena.engine.CreateObject("Crate");
    crate.SetTag(c.tag);
    crate.SetPosition({0.5f, 1.5f, 6.0f});
    engine::RigidBody* body = nullptr;
    if (c.withBody) {
        body = &crate.AddBehaviour<engine::RigidBody>();
        // Without gravity the crate stays on the weapon's line, and its speed afterwards comes
        // from the push alone: 100 / 10 = 10 units per second.
        body->useGravity = false;
        body->mass = 10.0f;
    }
    crate.AddBehaviour<engine::BoxCollider>().isTrigger = true;
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    arena.player->ThrowWeapon({0.5f, 1.5f, 60.0f}, nullptr);
    // Roughly 28 units of flight: well past the crate at z 6 but short of the target at z 60, so a
    // weapon that ignored the crate is still flying and Ended is false.
    arena.Frames(20);

    EXPECT_EQ(weapon.Ended(), c.knocked);
    EXPECT_EQ(weapon.Object().Parent() == &crate, c.knocked);
    if (c.knocked) {
        EXPECT_NEAR(glm::length(body->Velocity()), 10.0f, 0.5f); // 100 along forward on 10 kg
    } else {
        EXPECT_GT(weapon.Object().Position().z, 7.0f); // flown through
    }
}

// Each of the last two cases lacks exactly one of the conditions, so neither the tag nor the body
// is enough by itself.
INSTANTIATE_TEST_SUITE_P(Cases, WeaponLooseObjectTest,
                         ::testing::Values(LooseCase{"ActiveWithBody", "Active", true, true},
                                           LooseCase{"OtherTag", "Untagged", true, false},
                                           LooseCase{"ActiveWithoutBody", "Active", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace game::testing

namespace game::testing {
namespace {

// Contact is not the only way to stick: a weapon thrown at a specific part attaches to it on
// reaching it, so a part that reports no contact still ends the flight.
TEST(WeaponLogicTest, ABodyPartWithoutAContactTakesTheWeaponOnArrival) {
    WeaponArena arena;
    engine::SceneObject& marker = arena.engine.CreateObject("Marker"); // no collider: no contact
    marker.SetPosition({0.5f, 1.5f, 5.0f});
    arena.Start();

    WeaponLogic& weapon = arena.Held();
    arena.player->ThrowWeaponSpecific(&marker, marker.Position());
    ASSERT_TRUE(arena.RunUntil([&] { return weapon.Ended(); }, 1.0));
    EXPECT_EQ(weapon.Object().Parent(), &marker);
}

TEST(WeaponLogicTest, AWeaponWhosePartGoesFliesOnToItsLastPlaceAndGoesLikeAnyArrivedWeapon) {
    WeaponArena arena;
    // Needed for the later check that the hostage was not struck, which reads the number of
    // offers.
    arena.secondChance.emplace(arena.engine);
    engine::SceneObject& doomed = arena.engine.CreateObject("Doomed"); // an enemy's head, say
    doomed.SetPosition({0.5f, 1.5f, 40.0f});
    arena.Start();
    WeaponLogic& weapon = arena.Held();
    const engine::Ref<engine::SceneObject> object(weapon.Object());

    arena.player->ThrowWeaponSpecific(&doomed, doomed.Position());
    // Three frames cover only about 4 units, so the weapon is still far from the part both when it
    // moves and when it is destroyed.
    arena.Frames(3);
    const Vec3 lastPlace{2.0f, 1.5f, 30.0f}; // the part moves, then its character dies
    // The destination has to follow the part while it exists; a weapon that kept the position
    // given at the throw would finish near z 40 instead of z 30.
    doomed.SetPosition(lastPlace);
    arena.Frames(3);
    doomed.Destroy();
    ASSERT_TRUE(arena.RunUntil([&] { return weapon.Ended(); }, 1.0)) << "no hanging in the air";
    // Losing the part turns the throw into one at a point, which is why it ends unattached and
    // with the one-unit lift of any such arrival.
    EXPECT_FALSE(weapon.IsSpecific());
    EXPECT_EQ(weapon.Object().Parent(), nullptr);
    EXPECT_NEAR(glm::distance(weapon.Object().Position(), lastPlace + Vec3(0, 1, 0)), 0.0f, 0.6f);

    // A hostage walking into it later is not struck, and the weapon goes 15 s after arriving.
    Hostage& hostage = arena.AddHostage(weapon.Object().Position() - Vec3(0, 1, 0));
    arena.Frames(5);
    EXPECT_EQ(arena.secondChance->offers, 0);
    EXPECT_TRUE(hostage.alive);
    const double arrived = arena.engine.GetTime().GameTime();
    ASSERT_TRUE(arena.RunUntil([&] { return object.IsGone(); }, 16.0));
    // The clock was read five frames after arrival, about 0.08 s late, so the tolerance is wider
    // than the 0.1 used for the throw at the sky.
    EXPECT_NEAR(arena.engine.GetTime().GameTime() - arrived, 15.0, 0.2);
}

} // namespace
} // namespace game::testing
