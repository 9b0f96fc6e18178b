// Ray casts and sphere overlaps: what a tap or a blast finds.
#include "physics_fixture.h"

#include <cmath>

namespace engine::testing {
namespace {

using Queries = PhysicsTest;

// Compares axis by axis, so a failure names the component that is off; the tolerance is per axis,
// not a distance between the points.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The colliders are made from the furthest to the nearest, so taking the first one registered
// would give the wall. The head is a sphere of radius 0.5 at z = 6, which puts its near side at
// 5.5.
TEST_F(Queries, RayHitsTheNearestColliderAndReportsTheBodysObject) {
    AddBox(Make("Far wall", {0, 0, 15}), Vec3(4));
    AddBox(Make("Crate", {0, 0, 10}), Vec3(1));
    SceneObject& enemy = Make("Enemy", {0, 0, 6});
    AddBody(enemy, true);
    SceneObject& head = Make("Head", {0, 0, 6}, &enemy);
    AddSphere(head, 0.5f, true);

    const auto hit = physics.RayCast(Ray{{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->Object(), &head);
    EXPECT_EQ(hit->object, &enemy) << "a body part reports the object of its body";
    EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
    ExpectNear(hit->point, {0, 0, 5.5f});
    ExpectNear(hit->normal, {0, 0, -1});

    // The head ends at z = 6.5, so from z = 8 the crate is the first thing ahead.
    const auto crate = physics.RayCast(Ray{{0, 0, 8}, {0, 0, 1}}); // starts past the head
    ASSERT_TRUE(crate.has_value());
    EXPECT_EQ(crate->object->Name(), "Crate") << "a collider without a body reports its own object";

    // The limit of 5 falls short of the head's surface at 5.5.
    EXPECT_FALSE(physics.RayCast(Ray{{0, 0, 0}, {0, 0, 1}}, 5.0f).has_value())
        << "beyond the limit";
    EXPECT_FALSE(physics.RayCast(Ray{{0, 0, 0}, {0, 0, -1}}).has_value()) << "nothing behind";
}

struct ShapeCase {
    const char* name;
    std::function<void(SceneObject&)> build;
    Ray ray;
    // World units from the ray's origin, whatever the length of its direction.
    float distance;
    Vec3 normal;
};

TEST_F(Queries, RayEntersEachShapeAtItsSurface) {
    // The distances are picked so that a wrong reading shows. The turned box has half of 4 along
    // x, giving 10 - 2 = 8, where an unturned one would give 9.5. The scaled box gives 10 - 1 = 9
    // instead of 9.5. A capsule's height includes its caps, so the one along x ends at 4 / 2 = 2
    // and is met after 8. The direction of length 3 must still give 4, not 4 / 3.
    const ShapeCase cases[] = {
        {"box, turned 90 degrees about y",
         [](SceneObject& o) {
             o.SetEulerAngles({0, 90, 0});
             o.AddBehaviour<BoxCollider>().size = {1, 2, 4}; // 4 long on local z = world x
         },
         Ray{{-10, 0, 0}, {1, 0, 0}},
         8.0f,
         {-1, 0, 0}},
        {"box, scaled by its object",
         [](SceneObject& o) {
             o.SetLocalScale({2, 2, 2});
             o.AddBehaviour<BoxCollider>().size = {1, 1, 1};
         },
         Ray{{0, 10, 0}, {0, -1, 0}},
         9.0f,
         {0, 1, 0}},
        {"sphere off centre",
         [](SceneObject& o) {
             auto& s = o.AddBehaviour<SphereCollider>();
             s.radius = 1.0f;
             s.center = {0, 0, 3};
         },
         Ray{{0, 0, -10}, {0, 0, 1}},
         12.0f,
         {0, 0, -1}},
        {"capsule, side of its straight part",
         [](SceneObject& o) {
             auto& c = o.AddBehaviour<CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 4.0f;
         },
         Ray{{-5, 1.2f, 0}, {1, 0, 0}},
         4.5f,
         {-1, 0, 0}},
        {"capsule, end cap along x",
         [](SceneObject& o) {
             auto& c = o.AddBehaviour<CapsuleCollider>();
             c.radius = 0.5f;
             c.height = 4.0f;
             c.direction = CapsuleAxis::X;
         },
         Ray{{10, 0, 0}, {-1, 0, 0}},
         8.0f,
         {1, 0, 0}},
        {"ray direction not unit length",
         [](SceneObject& o) { o.AddBehaviour<SphereCollider>().radius = 1.0f; },
         Ray{{0, 0, -5}, {0, 0, 3}},
         4.0f,
         {0, 0, -1}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& object = Make(c.name, {0, 0, 0});
        c.build(object);
        const auto hit = physics.RayCast(c.ray);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        ExpectNear(hit->normal, c.normal);
        // Normalised here because one row's direction is not of unit length.
        ExpectNear(hit->point, c.ray.origin + glm::normalize(c.ray.direction) * c.distance);
        object.Destroy();
        // Gives the destroyed shape a frame to go before the next one is built at the origin.
        engine.Frame(Step);
    }
}

// The three boxes stand in line, glass, zone, wall, so the name that comes back tells which of
// them the filters let through. The last cast allows layer 5 alone, where nothing stands.
TEST_F(Queries, DefaultRayLayersSkipTheIgnoreRaysLayerAndTriggersCanBeSkipped) {
    SceneObject& glass = Make("Glass", {0, 0, 3});
    glass.SetLayer(IgnoreRaysLayer);
    AddBox(glass, Vec3(1));
    AddBox(Make("Zone", {0, 0, 6}), Vec3(1), true);
    AddBox(Make("Wall", {0, 0, 9}), Vec3(1));
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    EXPECT_EQ(physics.RayCast(ray)->object->Name(), "Zone") << "triggers are hit by default";
    EXPECT_EQ(physics.RayCast(ray, 100.0f, AllLayers)->object->Name(), "Glass");
    EXPECT_EQ(physics.RayCast(ray, 100.0f, DefaultRayLayers, TriggerHits::Ignore)->object->Name(),
              "Wall");
    EXPECT_FALSE(physics.RayCast(ray, 100.0f, LayerBit(5)).has_value());
}

// The ray starts at the centre of the player's sphere, and the surface it leaves through is not
// reported as a hit.
TEST_F(Queries, RayStartingInsideAColliderHitsWhatLiesBeyond) {
    AddSphere(Make("Player", {0, 0, 0}), 1.0f);
    AddBox(Make("Wall", {0, 0, 5}), Vec3(1));
    EXPECT_EQ(physics.RayCast(Ray{{0, 0, 0}, {0, 0, 1}})->object->Name(), "Wall");
}

// No step runs until after the crate is destroyed, so the answers before that cannot lean on one
// to bring moves, switches and parent changes into the physics world.
TEST_F(Queries, QueriesSeeWhatGameCodeJustMovedAndNothingDisabledOrDestroyed) {
    SceneObject& crate = Make("Crate", {0, 0, 5});
    BoxCollider& box = AddBox(crate, Vec3(1));
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    ASSERT_TRUE(physics.RayCast(ray).has_value());

    crate.SetPosition({0, 3, 5});
    EXPECT_FALSE(physics.RayCast(ray).has_value()) << "moved away before any step";
    crate.SetPosition({0, 0, 5});
    box.SetEnabled(false);
    EXPECT_FALSE(physics.RayCast(ray).has_value());
    // The sphere is centred on the crate, so an empty result is due to the disabled collider and
    // not to its place.
    EXPECT_TRUE(physics.OverlapSphere({0, 0, 5}, 1.0f).empty());
    box.SetEnabled(true);
    EXPECT_TRUE(physics.RayCast(ray).has_value());

    SceneObject& shelf = Make("Shelf", {0, 0, 0});
    crate.SetParent(&shelf);
    // Only the shelf is moved; the crate follows it down 3 units, out of the ray's way.
    shelf.SetPosition({0, -3, 0});
    EXPECT_FALSE(physics.RayCast(ray).has_value()) << "moved with its parent";
    shelf.SetPosition({0, 0, 0});
    ASSERT_TRUE(physics.RayCast(ray).has_value());

    crate.Destroy();
    EXPECT_FALSE(physics.RayCast(ray).has_value())
        << "destroyed this frame: gone for queries at once";
    engine.Frame(Step);
    EXPECT_FALSE(physics.RayCast(ray).has_value());
    // The crate's box was the only collider made, and the frame has removed it from the count too.
    EXPECT_EQ(physics.ColliderCount(), 0u);
}

struct OverlapCase {
    const char* name;
    std::function<void(SceneObject&)> build;
    bool inside;
};

TEST_F(Queries, OverlapSphereCountsShapesUpToItsRadius) {
    // Each shape sits on the x axis so that its nearest surface is 2 + gap from the origin.
    const auto sphereAt = [](float surface) {
        // The surface is captured by value, since the returned function is called after this
        // helper has returned.
        return [surface](SceneObject& o) {
            o.SetPosition({surface + 0.5f, 0, 0});
            o.AddBehaviour<SphereCollider>().radius = 0.5f;
        };
    };
    const auto boxAt = [](float surface) {
        return [surface](SceneObject& o) {
            o.SetPosition({surface + 1.0f, 0, 0});
            o.SetEulerAngles({0, 0, 0});
            o.AddBehaviour<BoxCollider>().size = Vec3(2);
        };
    };
    const auto lyingCapsuleAt = [](float surface) {
        return [surface](SceneObject& o) {
            o.SetPosition({surface + 0.25f, 0, 0});
            auto& c = o.AddBehaviour<CapsuleCollider>();
            c.radius = 0.25f;
            c.height = 3.0f;
            // Lying along z, the capsule turns its side to the origin. Along x its cap would reach
            // in to 2.25 - 1.5 = 0.75 and every capsule row would overlap.
            c.direction = CapsuleAxis::Z;
        };
    };
    // Touching counts as inside. The boundary rows use sizes that floats hold exactly, such as 2.5
    // - 0.5 = 2, so rounding does not decide them; the rows at 2.01 fail if a shape is padded by
    // more than 0.01.
    const OverlapCase cases[] = {
        {"sphere touching the boundary", sphereAt(2.0f), true},
        {"sphere just outside", sphereAt(2.01f), false},
        {"sphere overlapping", sphereAt(1.5f), true},
        {"box face on the boundary", boxAt(2.0f), true},
        {"box just outside", boxAt(2.01f), false},
        {"capsule side on the boundary", lyingCapsuleAt(2.0f), true},
        {"capsule just outside", lyingCapsuleAt(2.01f), false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& object = Make(c.name, {0, 0, 0});
        c.build(object);
        const auto found = physics.OverlapSphere({0, 0, 0}, 2.0f);
        EXPECT_EQ(found.size(), c.inside ? 1u : 0u);
        object.Destroy();
        engine.Frame(Step);
    }
}

TEST_F(Queries, OverlapSphereReturnsEveryColliderInRegistrationOrderFilteredByLayer) {
    SceneObject& enemy = Make("Enemy", {1, 0, 0});
    AddBody(enemy, true);
    AddBox(Make("Body", {1, 0, 0}, &enemy), Vec3(1));
    AddSphere(Make("Head", {1, 1, 0}, &enemy), 0.3f, true);
    SceneObject& ui = Make("Marker", {0, 0, 0});
    ui.SetLayer(5);
    AddSphere(ui, 0.1f);
    AddSphere(Make("Far", {30, 0, 0}), 1.0f);

    // The marker sits at the very centre of the query yet comes last, because the order is that of
    // registration and not of distance. The far sphere is left out.
    const auto all = physics.OverlapSphere({0, 0, 0}, 3.0f);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Object().Name(), "Body");
    EXPECT_EQ(all[1]->Object().Name(), "Head");
    EXPECT_EQ(all[2]->Object().Name(), "Marker");
    // The head has no body of its own; it finds the one on its parent.
    EXPECT_EQ(all[1]->AttachedBody(), enemy.FindBehaviour<RigidBody>());

    // Both filters leave two colliders, but not the same two: without layer 5 the marker drops
    // out, without triggers the head does.
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 3.0f, AllLayers & ~LayerBit(5)).size(), 2u);
    EXPECT_EQ(physics.OverlapSphere({0, 0, 0}, 3.0f, AllLayers, TriggerHits::Ignore).size(), 2u);
}

} // namespace
} // namespace engine::testing
