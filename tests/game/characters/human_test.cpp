// The shared character behaviour: walking, the "speed" smoothing, the default hit, the fall,
// the death look and emoji (facing the camera).
#include "engine/physics/physics_world.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/mesh_renderer.h"
#include "game/characters/human.h"
#include "tests/game/characters/arena_fixture.h"

#include <gtest/gtest.h>

namespace game::testing {
namespace {

using engine::Vec3;

// One frame of walking: where the walker starts, where it heads, and the position and answer
// expected. The cases fix the edges of the rule. A distance of exactly 2 with range 2 counts as in
// range, so nothing moves. A far target is approached by speed times dt, 5 × 0.1 = 0.5. A target
// 0.3 away is nearer than that step, so the walker lands on it and does not pass it. Height is
// part of the distance, so a target 3 straight above is walked to.
struct WalkCase {
    const char* name;
    Vec3 from, target;
    float speed, range, dt;
    bool inRange;
    Vec3 expected;
};

class HumanWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(HumanWalkTest, OneFrameOfWalking) {
    const WalkCase& c = GetParam();
    Arena arena;
    engine::SceneObject& object = arena.engine.CreateObject("Walker");
    object.SetPosition(c.from);
    Human& human = object.AddBehaviour<Human>();
    arena.Start();
    // MoveToPosition takes no frame time, so a frame must run first to put c.dt on the clock. The
    // rotation is read after that frame, so that only the walk's own turning is compared.
    arena.engine.Frame(c.dt); // the frame time the walk reads
    const engine::Quat before = object.Rotation();

    // The answer describes the distance before the step: the "near" case ends on its target and
    // still returns false. A caller learns of the arrival on its next call.
    EXPECT_EQ(human.MoveToPosition(c.target, c.speed, c.range), c.inRange);
    EXPECT_NEAR(glm::distance(object.Position(), c.expected), 0.0f, 1e-4f) << c.name;
    if (c.inRange) {
        // In range the character keeps its rotation as well as its place; the turn belongs to the
        // walking branch.
        EXPECT_NEAR(engine::AngleBetween(object.Rotation(), before), 0.0f, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HumanWalkTest,
    ::testing::Values(
        WalkCase{"exactly at range stays", {0, 0, 0}, {0, 0, 2}, 5.0f, 2.0f, 0.1f, true, {0, 0, 0}},
        WalkCase{"far steps speed times dt",
                 {0, 0, 0},
                 {0, 0, 10},
                 5.0f,
                 2.0f,
                 0.1f,
                 false,
                 {0, 0, 0.5f}},
        WalkCase{
            "near lands on target", {0, 0, 0}, {0.3f, 0, 0}, 5.0f, 0.2f, 0.1f, false, {0.3f, 0, 0}},
        WalkCase{"height counts", {0, 0, 0}, {0, 3, 0}, 5.0f, 2.0f, 0.1f, false, {0, 0.5f, 0}}),
    [](const auto& info) {
        // Test names may not contain spaces, so each character that is not a letter or digit
        // becomes an underscore: "exactly at range stays" turns into "exactly_at_range_stays". The
        // names must stay different after this replacement. The cast is needed because isalnum is
        // undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

// The walker starts facing +z, a quarter turn from its target. A clamped factor of 1 finishes that
// turn in one frame, while a long frame without the clamp could swing it past the target.
TEST(HumanTest, TurningFactorIsClampedSoAFastTurnFacesTheTargetAtOnce) {
    Arena arena;
    engine::SceneObject& object = arena.engine.CreateObject("Walker");
    Human& human = object.AddBehaviour<Human>(); // lerpSpeed 7
    arena.Start();
    arena.engine.Frame(0.2f); // 7 × 0.2 = 1.4, clamped to 1
    EXPECT_FALSE(human.MoveToPosition({10, 0, 0}, 5.0f, 0.5f));
    EXPECT_NEAR(engine::AngleBetween(object.Forward(), Vec3(1, 0, 0)), 0.0f, 0.1f);
}

TEST(HumanTest, SpeedValueFollowsItsTargetAndRocksAroundIt) {
    Arena arena;
    Human& human = arena.engine.CreateObject("Walker").AddBehaviour<Human>();
    arena.Start();
    human.SetAnimationSpeed(0.5f);
    float low = 1.0f, high = 0.0f;
    for (int i = 0; i < 60; ++i) {
        arena.engine.Frame(0.03f);
        // The value climbs from 0 by 0.03 a frame, so it first passes 0.5 on the 17th frame, at 17
        // × 0.03 = 0.51. Thirty frames therefore skip the whole climb, and the extremes cover only
        // the rocking between 0.48 and 0.51.
        if (i >= 30) {
            low = std::min(low, human.AnimationTimer());
            high = std::max(high, human.AnimationTimer());
        }
    }
    // Never clamped onto the target: it passes by less than a step, then alternates.
    EXPECT_NEAR(low, 0.48f, 0.011f);
    EXPECT_NEAR(high, 0.51f, 0.011f);
    // The tolerance above would let a value resting on exactly 0.5 through; this check does not.
    EXPECT_GT(high, 0.5f);
}

TEST(HumanTest, PlayersSpeedValueRisesTwiceAsFastAsAnEnemysWithTheSameTarget) {
    Arena arena;
    Enemy& enemy = arena.AddEnemy({-20, 0, 0});
    arena.Start();
    enemy.SetAnimationSpeed(1.0f);
    arena.player->SetAnimationSpeed(1.0f);
    // 15 frames of 0.02 s make 0.3 s: the enemy gains 1 per second and reaches 0.3, the player
    // gains 2 per second and reaches 0.6. Both are still short of the target 1, where the
    // difference in rate would no longer show.
    arena.Frames(15, 0.02f);
    EXPECT_NEAR(enemy.AnimationTimer(), 0.3f, 1e-4f);
    EXPECT_NEAR(arena.player->AnimationTimer(), 0.6f, 1e-4f);
}

// The default hit ignores the amount, so even 0 damage kills. It does not check whether the
// character is already dead either, so the level's count is one of reports and can exceed the
// number of bodies.
TEST(HumanTest, AnyHitKillsAndIsReportedToTheLevelEveryTime) {
    Arena arena;
    Human& human = arena.engine.CreateObject("Bystander").AddBehaviour<Human>();
    human.humanType = HumanType::Enemy;
    arena.Start();
    ASSERT_TRUE(human.alive);
    human.GetDamageAndCheckAlive(0.0f, nullptr, false, Vec3(0.0f));
    EXPECT_FALSE(human.alive);
    EXPECT_EQ(arena.level.EnemyDeaths(), 1);
    human.GetDamageAndCheckAlive(0.0f, nullptr, false, Vec3(0.0f)); // a dead one reports again
    EXPECT_EQ(arena.level.EnemyDeaths(), 2);
}

TEST(HumanTest, LieDownLetsTheAnimationGoAndPushesTheFirstBodyUpAndBack) {
    Arena arena;
    engine::SceneObject& object = arena.engine.CreateObject("Faller");
    object.SetRotation(engine::EulerDegrees({0, 90, 0})); // facing +x
    Human& human = object.AddBehaviour<Human>();
    engine::SceneObject& pelvis = arena.engine.CreateObject("Pelvis", &object);
    auto& body = pelvis.AddBehaviour<engine::RigidBody>();
    body.mass = 100.0f;
    // Gravity would take about 0.2 off the upward speed in a single 0.02 s step, more than the
    // 0.05 tolerance allows.
    body.useGravity = false;
    pelvis.AddBehaviour<engine::BoxCollider>();
    arena.Start();

    human.LieDown();
    arena.Frames(2, 0.02f); // one physics step takes the impulse
    // Facing +x makes backwards −x: 7 back and 5 up. For a body of mass 100 that is a momentum of
    // 700 and 500.
    EXPECT_NEAR(glm::distance(body.Velocity(), Vec3(-7.0f, 5.0f, 0.0f)), 0.0f, 0.05f);
}

TEST(HumanTest, DeathMaterialReplacesOnlyTheFirstSlot) {
    Arena arena;
    Human& human = arena.engine.CreateObject("Body").AddBehaviour<Human>();
    auto& renderer = human.Object().AddBehaviour<engine::MeshRenderer>();
    const auto skin = arena.content.Assets().Reference<engine::Material>("TestSkin");
    const auto death = arena.content.Assets().Reference<engine::Material>("TestDeath");
    // All three slots hold the same material, so a replacement that matched by material and not by
    // slot would change the other two and fail below.
    renderer.SetMaterials({skin, skin, skin});
    human.meshes = {engine::Ref<engine::MeshRenderer>(renderer)};
    arena.Start();

    human.DeathMaterialSet(); // no death material yet: nothing changes
    EXPECT_EQ(renderer.Materials()[0].Name(), "TestSkin");
    human.myDeathMaterial = death;
    human.DeathMaterialSet();
    const auto list = renderer.Materials();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name(), "TestDeath");
    EXPECT_EQ(list[1].Name(), "TestSkin");
    EXPECT_EQ(list[2].Name(), "TestSkin");
}

TEST(HumanTest, EmojiNeedsTheExactKeywordAndHangsAtTheAnchor) {
    Arena arena;
    Hostage& hostage = arena.AddHostage({-10, 0, 0});
    arena.Start();
    engine::SceneObject& anchor = *hostage.emojiSpawnPos;

    hostage.SpawnEmoji("Hit");
    // "Hit" differs from a known keyword only in case and "wave" is not in the list; neither falls
    // back to some default emoji.
    hostage.SpawnEmoji("wave");
    EXPECT_EQ(anchor.ChildCount(), 0u);

    hostage.SpawnEmoji("hit");
    ASSERT_EQ(anchor.ChildCount(), 1u);
    const engine::SceneObject& emoji = anchor.Child(0);
    // Either template will do, so the test does not depend on which of the two is picked.
    EXPECT_TRUE(emoji.Name() == "Test emoji A" || emoji.Name() == "Test emoji B");
    EXPECT_EQ(emoji.LocalPosition(), Vec3(0.0f));
}

TEST(HumanTest, EmojiFaceTheCameraWhileTheCharacterTurnsAndTheCameraMoves) {
    // Characters stand turned every way; an emoji turned by its character's rotation would be
    // seen edge-on. The emoji templates show their face on their backward side.
    for (const bool withCamera : {true, false}) {
        SCOPED_TRACE(withCamera ? "the player's character carries the camera"
                                : "no camera: it faces the player's character");
        Arena arena;
        engine::Camera* camera = nullptr;
        if (withCamera) {
            // The camera hangs on the player's object, so moving and turning the player later
            // moves the camera too.
            engine::SceneObject& eye = arena.engine.CreateObject("Camera", arena.playerObject);
            eye.SetLocalPosition({0.0f, 3.0f, -2.0f});
            eye.SetLocalEulerAngles({20.0f, -90.0f, 0.0f}); // down the arena, tilted down
            camera = &eye.AddBehaviour<engine::Camera>();
        }
        Hostage& hostage = arena.AddHostage({-10, 0, 0});
        hostage.Object().SetEulerAngles({0.0f, 90.0f, 0.0f}); // side-on to the player
        arena.Start();
        hostage.SpawnEmoji("hit");
        ASSERT_EQ(hostage.emojiSpawnPos->ChildCount(), 1u);
        const engine::SceneObject& emoji = hostage.emojiSpawnPos->Child(0);

        // With a camera the emoji copies the view's directions and is not aimed at the camera's
        // position, so it stays parallel to the screen wherever it stands. Without one its forward
        // points away from the player, which turns its face, on the backward side, towards the
        // player.
        const auto facing = [&] {
            if (camera) {
                EXPECT_NEAR(engine::AngleBetween(emoji.Forward(), camera->Object().Forward()), 0.0f,
                            0.5f)
                    << "parallel to the screen";
                EXPECT_NEAR(engine::AngleBetween(emoji.Up(), camera->Object().Up()), 0.0f, 0.5f)
                    << "upright with the view";
            } else {
                const Vec3 away = emoji.Position() - arena.playerObject->Position();
                EXPECT_NEAR(engine::AngleBetween(emoji.Forward(), away), 0.0f, 0.5f);
            }
        };
        {
            SCOPED_TRACE("as it is created");
            facing();
        }
        if (!camera) continue; // without a camera it is turned once
        // The emoji hangs below the hostage and would inherit this turn; it has to be turned back
        // to the view as the frames run.
        hostage.Object().SetEulerAngles({0.0f, -40.0f, 0.0f});
        arena.playerObject->SetPosition({-3.0f, 0.0f, 4.0f});
        arena.playerObject->SetEulerAngles({0.0f, 210.0f, 0.0f});
        arena.Frames(2);
        SCOPED_TRACE("after the character turned and the camera moved");
        facing();
    }
}

TEST(HumanTest, EmojiWithoutAGameCoreDoesNothing) {
    Arena arena;
    Hostage& hostage = arena.AddHostage({-10, 0, 0});
    arena.Start();
    // Dropped only after Start, so the hostage comes up normally and meets the absence when the
    // emoji is asked for.
    arena.records.reset();
    arena.engine.Frame(ArenaDt);
    hostage.SpawnEmoji("hit");
    EXPECT_EQ(hostage.emojiSpawnPos->ChildCount(), 0u);
}

} // namespace
} // namespace game::testing
