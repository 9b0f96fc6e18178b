// The camera's screen points and rays: inverse of each other, and the right way round.
#include "engine/core/engine.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/screen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Takes the part of the offset that lies along the ray away and measures what is left. This needs
// ray.direction to have length 1, which the first camera test checks. The ray counts as an endless
// line here, so a point behind its origin is measured the same way.
float DistanceToRay(const Ray& ray, const Vec3& point) {
    const Vec3 offset = point - ray.origin;
    return glm::length(offset - ray.direction * glm::dot(offset, ray.direction));
}

class CameraTest : public ::testing::Test {
protected:
    // The camera sits off the origin and is turned about two axes, so a swapped axis or a missing
    // translation changes the results. Tests that need plain axes reset the pose themselves.
    CameraTest() {
        EngineConfig config;
        config.log.console = false;
        engine = std::make_unique<Engine>(config);
        SceneObject& object = engine->CreateObject("Gameplay camera");
        object.SetPosition({1, 2, -3});
        object.SetEulerAngles({10, 30, 0});
        camera = &object.AddBehaviour<Camera>();
    }
    // Must outlive every use of camera, which points at a behaviour on an object made by this
    // engine.
    std::unique_ptr<Engine> engine;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, ScreenPointsAndRaysAreInverseOfEachOther) {
    EXPECT_EQ(camera->ScreenSize(), Vec2(1080, 1920)) << "portrait phone screen by default";
    // The centre, the four corners and two points inside, all for the 1080 by 1920 size checked
    // above; another default size would make the corners wrong.
    const Vec2 points[] = {{540, 960},         {0, 0},   {1080, 1920}, {0, 1920}, {1080, 0},
                           {123.5f, 1700.25f}, {900, 40}};
    for (const Vec2& pixels : points) {
        SCOPED_TRACE(::testing::Message() << "screen point " << pixels.x << "," << pixels.y);
        const Ray ray = camera->ScreenPointToRay(pixels);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // Depth must not shrink as the point moves out along the ray; the small slack below is for
        // rounding.
        float lastDepth = 0.0f;
        for (const float along : {0.0f, 0.5f, 7.0f, 80.0f}) {
            const Vec3 screen = camera->WorldToScreenPoint(ray.PointAt(along));
            EXPECT_NEAR(screen.x, pixels.x, 0.05f);
            EXPECT_NEAR(screen.y, pixels.y, 0.05f);
            EXPECT_GT(screen.z, lastDepth - 1e-5f);
            lastDepth = screen.z;
        }
        // The third screen component is a distance in world units, not a depth scaled to 0..1, so
        // at the ray's origin it equals nearDistance.
        EXPECT_NEAR(camera->WorldToScreenPoint(ray.origin).z, camera->nearDistance, 1e-4f)
            << "the ray starts on the near plane";
    }
    const Vec3 worldPoints[] = {{1, 2, 10}, {-4, 0, 5}, {6, 9, 30}, {1.5f, 1.8f, -2}};
    for (const Vec3& world : worldPoints) {
        SCOPED_TRACE(::testing::Message()
                     << "world point " << world.x << "," << world.y << "," << world.z);
        const Vec3 screen = camera->WorldToScreenPoint(world);
        // Checked first because a point behind the camera has no ray through the screen that
        // reaches it.
        ASSERT_GT(screen.z, 0.0f);
        // Dropping the depth leaves only a line to compare with, so the world point has to lie on
        // it. With the depth kept, ScreenToWorldPoint below must give back the point itself.
        EXPECT_LT(DistanceToRay(camera->ScreenPointToRay(Vec2(screen)), world), 1e-3f);
        const Vec3 back = camera->ScreenToWorldPoint(screen);
        EXPECT_LT(glm::length(back - world), 1e-3f);
    }
}

TEST_F(CameraTest, ScreenIsOrientedWithTheWorldAndTheFieldOfView) {
    SceneObject& object = camera->Object();
    // With no offset and no rotation, the expected ray directions are simply the world axes.
    object.SetPosition({0, 0, 0});
    object.SetRotation(IdentityRotation);
    const Vec2 size = camera->ScreenSize();

    const Ray centre = camera->ScreenPointToRay(size * 0.5f);
    EXPECT_LT(glm::length(centre.direction - WorldForward), 1e-6f);
    const Ray top = camera->ScreenPointToRay({size.x * 0.5f, size.y});
    EXPECT_NEAR(AngleBetween(top.direction, WorldForward), 30.0f, 1e-3f)
        << "half the vertical field of view";
    EXPECT_GT(top.direction.y, 0.0f) << "origin at the bottom-left: larger y is higher up";
    const Ray right = camera->ScreenPointToRay({size.x, size.y * 0.5f});
    EXPECT_GT(right.direction.x, 0.0f) << "x grows to the right of the view";
    // Across the screen the tangent scales with the aspect, not the angle: 0.577 * 1080 / 1920 is
    // about 0.325, a half field of some 18 degrees.
    EXPECT_NEAR(std::tan(AngleBetween(right.direction, WorldForward) * DegToRad),
                std::tan(30.0f * DegToRad) * size.x / size.y, 1e-5f);

    EXPECT_LT(camera->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera";

    // The camera follows the Screen module's current size. At 800 by 600 the right edge has slope
    // 0.577 * 4 / 3, about 0.77, against 0.325 before.
    engine->Module<Screen>().SetSize(800, 600);
    EXPECT_GT(camera->ScreenPointToRay({800, 300}).direction.x, right.direction.x)
        << "a wider window sees wider";
}

// Fitted to the width of a 9:16 screen, the camera sees as far to the sides on a taller phone
// (9:19.5) as on 9:16, and more sky and ground instead; a wider screen (3:4) keeps the authored
// vertical field. The screen points and the rays agree at every shape.
TEST_F(CameraTest, FittedToAWidthItKeepsTheSidesInViewOnTallerScreens) {
    camera->fitWidthAspect = 9.0f / 16.0f;
    // Looking straight along z makes x / z and y / z of a ray the tangents themselves. The
    // position stays off the origin, hence eye.
    camera->Object().SetEulerAngles({0, 0, 0});
    const Vec3 eye = camera->Object().Position();
    struct Shape {
        const char* name;
        int width, height;
        float sideSlope, upSlope; // tangents of the half fields, across and up
    };
    const float vertical = std::tan(30.0f * DegToRad);
    // With vertical about 0.577, the side slope is 0.325 for both 9:16 and 9:19.5, while the up
    // slope grows to about 0.704 on the taller one. On 3:4 the side slope is 0.433 and the up
    // slope stays 0.577.
    const Shape shapes[] = {
        {"9:16", 1080, 1920, vertical * 9.0f / 16.0f, vertical},
        {"9:19.5", 1080, 2340, vertical * 9.0f / 16.0f, vertical * (9.0f / 16.0f) / (9.0f / 19.5f)},
        {"3:4", 1440, 1920, vertical * 3.0f / 4.0f, vertical},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // Must come before the rays are asked for, since they depend on the size at the time of
        // the call.
        engine->Module<Screen>().SetSize(shape.width, shape.height);
        const Vec2 rightEdge{static_cast<float>(shape.width), shape.height * 0.5f};
        const Vec2 topEdge{shape.width * 0.5f, static_cast<float>(shape.height)};
        const Ray side = camera->ScreenPointToRay(rightEdge);
        const Ray up = camera->ScreenPointToRay(topEdge);
        // Dividing by z cancels the unit length of the direction and leaves the slope.
        EXPECT_NEAR(side.direction.x / side.direction.z, shape.sideSlope, 1e-4f);
        EXPECT_NEAR(up.direction.y / up.direction.z, shape.upSlope, 1e-4f);
        const Vec3 back = camera->WorldToScreenPoint(eye + side.direction * 10.0f);
        EXPECT_NEAR(back.x, rightEdge.x, 0.05f);
        EXPECT_NEAR(back.y, rightEdge.y, 0.05f);
    }
}

TEST_F(CameraTest, MatricesProjectLikeTheScreenPoints) {
    const Mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
    const Vec2 size = camera->ScreenSize();
    for (const Vec3& world : {Vec3(1, 2, 10), Vec3(-4, 0, 5), Vec3(6, 9, 30)}) {
        // The w of 1 marks a point, so the view matrix's translation applies to it.
        const Vec4 clip = viewProjection * Vec4(world, 1.0f);
        const Vec3 ndc = Vec3(clip) / clip.w;
        const Vec3 screen = camera->WorldToScreenPoint(world);
        // Normalised coordinates run from -1 to 1 over the screen, so an x of 0 lands on pixel 540
        // of 1080.
        EXPECT_NEAR((ndc.x + 1) * 0.5f * size.x, screen.x, 0.05f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * size.y, screen.y, 0.05f);
        // Before the divide, w carries the distance along the view, the same number
        // WorldToScreenPoint gives as z.
        EXPECT_NEAR(clip.w, screen.z, 1e-3f);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
    }
}

} // namespace
} // namespace engine
