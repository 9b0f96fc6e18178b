// The physics behaviours as content files author them.
#include "engine/assets/content.h"
#include "engine/physics/physics_types.h"
#include "physics_fixture.h"

#include <filesystem>

namespace engine::testing {
namespace {

// Loads a template through the content module, checks the fields of the copied behaviours, then
// casts a ray to show that the copy is live in the physics world without a step being run.
TEST_F(PhysicsTest, BodiesAndCollidersLoadFromATemplate) {
    Content& content = engine.Module<Content>();
    // The behaviour types are registered before the folder is opened, so that the templates can
    // name them.
    RegisterPhysicsTypes(content.Types().behaviours);
    const ContentErrors errors =
        content.Open(std::filesystem::path(TAPSTRIKE_TEST_DATA_DIR) / "physics");
    ASSERT_TRUE(errors.empty()) << errors.front().Text();

    SceneObject* enemy = content.CreateCopy("Enemy");
    ASSERT_NE(enemy, nullptr);
    const RigidBody& body = *enemy->FindBehaviour<RigidBody>();
    EXPECT_EQ(body.mass, 3.0f);
    EXPECT_EQ(body.drag, 0.1f);
    EXPECT_EQ(body.angularDrag, 0.2f);
    EXPECT_FALSE(body.useGravity);
    EXPECT_TRUE(body.isKinematic);
    EXPECT_FALSE(body.sweepMoves);
    const CapsuleCollider& capsule = *enemy->FindBehaviour<CapsuleCollider>();
    EXPECT_EQ(capsule.center, Vec3(0, 1, 0));
    EXPECT_EQ(capsule.height, 1.4f);
    EXPECT_EQ(capsule.direction, CapsuleAxis::Y);
    const SphereCollider& head = *enemy->FindChild("Head")->FindBehaviour<SphereCollider>();
    EXPECT_TRUE(head.isTrigger);
    EXPECT_EQ(head.radius, 0.2f);
    EXPECT_EQ(enemy->FindChild("Gun")->FindBehaviour<BoxCollider>()->size, Vec3(0.1f, 0.2f, 0.5f));

    // The capsule's top is at 1 + 1.4 / 2 = 1.7, so a ray at 1.8 clears it by 0.1 and meets the
    // head, a trigger, which rays hit by default.
    const auto hit =
        physics.RayCast(Ray{{0, 1.8f, -5}, {0, 0, 1}}); // over the body, through the head
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->Object(), enemy->FindChild("Head"));
    EXPECT_EQ(hit->object, enemy);
    EXPECT_EQ(physics.ColliderCount(), 2u) << "the gun's collider is authored disabled";
}

} // namespace
} // namespace engine::testing
