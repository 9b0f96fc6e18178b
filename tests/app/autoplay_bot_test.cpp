// The bot's deliberate misses: where the level sends a tap's weapon, and whether that flight
// keeps clear of every character and explosive. A tiny scene: the thrower with a knife in hand,
// a camera above and behind it, one enemy ahead, a floor.
#include "app/autoplay_bot.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_object.h"
#include "game/characters/human.h"
#include "game/weapons/tnt_logic.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <functional>

namespace app {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

using engine::Vec3;

class MissCheck : public ::testing::Test {
protected:
    static constexpr Vec3 Camera{-2.0f, 2.4f, 0.0f};
    static constexpr Vec3 EnemyAt{12.0f, 0.0f, 0.0f};
    static constexpr float HeadTop = 1.84f + 0.22f; ///< height of the enemy's head sphere's top

    void SetUp() override {
        engine::SceneObject& floor = Make("Floor", {0, -0.5f, 0});
        floor.AddBehaviour<engine::BoxCollider>().size = {100, 1, 100};

        thrower = &Make("Player", {0, 0, 0});
        thrower->AddBehaviour<game::Human>().humanType = game::HumanType::Player;
        Body(*thrower);
        Capsule(*thrower);
        // The knife in the hand, as the shipped one: a trigger box on a kinematic body.
        knife = &Make("Knife", {0.3f, 1.0f, 0}, thrower);
        Body(*knife);
        auto& blade = knife->AddBehaviour<engine::BoxCollider>();
        blade.size = {0.12f, 0.2f, 0.7f};
        blade.center = {0, 0, 0.05f};
        blade.isTrigger = true;

        enemy = &Make("Enemy", EnemyAt);
        enemy->AddBehaviour<game::Human>().humanType = game::HumanType::Enemy;
        Body(*enemy);
        Capsule(*enemy);
        engine::SceneObject& head = Make("HeadHit", EnemyAt + Vec3(0, 1.84f, 0), enemy);
        auto& ball = head.AddBehaviour<engine::SphereCollider>();
        ball.radius = 0.22f;
        ball.isTrigger = true;
    }

    engine::SceneObject& Make(const std::string& name, const Vec3& position,
                              engine::SceneObject* parent = nullptr) {
        engine::SceneObject& object = engine.CreateObject(name, parent);
        object.SetPosition(position);
        return object;
    }
    static void Body(engine::SceneObject& object) {
        auto& body = object.AddBehaviour<engine::RigidBody>();
        body.isKinematic = true;
        body.useGravity = false;
    }
    static void Capsule(engine::SceneObject& object) {
        auto& capsule = object.AddBehaviour<engine::CapsuleCollider>();
        capsule.center = {0, 0.9f, 0};
        capsule.radius = 0.32f;
        capsule.height = 1.8f;
        capsule.isTrigger = true;
    }

    /// A tap whose ray meets nothing and whose sky throw sends the knife through `through`.
    [[nodiscard]] engine::Ray SkyTapThrough(const Vec3& through) const {
        const Vec3 from = knife->Position();
        const Vec3 far = from + glm::normalize(through - from) * 1000.0f;
        return {Camera, glm::normalize(far - Camera)};
    }
    [[nodiscard]] static engine::Ray TapAt(const Vec3& point) {
        return {Camera, glm::normalize(point - Camera)};
    }

    [[nodiscard]] ThrowPath Path(const engine::Ray& tap) {
        return PathOfTap(physics, tap, knife->Position());
    }
    [[nodiscard]] bool Clear(const engine::Ray& tap) {
        return PathIsClear(physics, Path(tap), *knife, *thrower);
    }

    engine::Engine engine{QuietEngineConfig()};
    engine::PhysicsWorld& physics = engine.Module<engine::PhysicsWorld>();
    engine::SceneObject* thrower = nullptr;
    engine::SceneObject* knife = nullptr;
    engine::SceneObject* enemy = nullptr;
};

TEST_F(MissCheck, ATapGoesWhereTheLevelThrowsIt) {
    // Into the sky: towards the point 1000 units along the ray, flying on.
    const engine::Ray sky = TapAt({10, 30, 0});
    const ThrowPath up = Path(sky);
    EXPECT_FALSE(up.rests);
    EXPECT_EQ(up.struck, nullptr);
    EXPECT_LT(glm::distance(up.to, sky.PointAt(1000.0f)), 1e-3f);
    EXPECT_EQ(up.from, knife->Position());

    // Onto the floor: to the struck point, where it comes to rest.
    const ThrowPath down = Path(TapAt({8, 0, 0}));
    EXPECT_TRUE(down.rests);
    ASSERT_NE(down.struck, nullptr);
    EXPECT_EQ(down.struck->Object().Name(), "Floor");
    EXPECT_LT(glm::distance(down.to, Vec3(8, 0, 0)), 1e-3f);
}

struct ClearCase {
    const char* name;
    std::function<engine::Ray()> tap;
    bool clear;
};

TEST_F(MissCheck, AMissKeepsTheWholeFlightClearOfCharactersAndExplosives) {
    // Scenery the knife flies through, knee-high between the thrower and the enemy.
    engine::SceneObject& fence = Make("Fence", {6, 0.6f, 0});
    fence.AddBehaviour<engine::BoxCollider>().size = {0.2f, 1.2f, 4};
    // A charge a little above the floor point (8, 0, 6), where a throw would come to rest.
    engine::SceneObject& charge = Make("Charge", {8, 1.2f, 6});
    charge.AddBehaviour<game::TNTLogic>();
    auto& chargeBox = charge.AddBehaviour<engine::BoxCollider>();
    chargeBox.size = Vec3(0.4f);
    chargeBox.isTrigger = true;

    const ClearCase cases[] = {
        {"well over the head", [this] { return SkyTapThrough(EnemyAt + Vec3(0, 4.5f, 0)); }, true},
        {"well to the side", [this] { return SkyTapThrough(EnemyAt + Vec3(0, 1.2f, 2.5f)); }, true},
        {"on the floor short of the fence",
         [] {
             return TapAt({4, 0, -1});
         },
         true},
        {"at the head itself", [] { return TapAt(EnemyAt + Vec3(0, 1.84f, 0)); }, false},
        // The knife's centre passes 0.03 over the head: a thin line misses it, the knife's
        // 0.12-unit-high box does not.
        {"over the head by less than the knife's size",
         [this] { return SkyTapThrough(EnemyAt + Vec3(0, HeadTop + 0.03f, 0)); }, false},
        // The tap's ray passes over the fence and the enemy; the knife, released lower, meets
        // the fence first, flies through it and on into the enemy's body.
        {"behind scenery the knife flies through",
         [this] { return SkyTapThrough(EnemyAt + Vec3(0, 1.2f, 0)); }, false},
        // Coming to rest, the knife hops 1 unit up into the charge's reach.
        {"under a charge where the knife comes to rest",
         [] {
             return TapAt({8, 0, 6});
         },
         false},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Clear(c.tap()), c.clear);
    }
}

} // namespace
} // namespace app
