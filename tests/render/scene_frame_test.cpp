// Gathering a frame of the 3D view from a tiny scene, without a display: what is left out, which
// material is drawn, the order of blended surfaces, the sun and the camera's matrices.
#include "engine/core/engine.h"
#include "engine/render_data/camera.h"
#include "engine/render_data/directional_light.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/particle_system.h"
#include "engine/render_data/presentation.h"
#include "engine/render_data/scene_look.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "render/scene_frame.h"

#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

/// A camera at (0, 1, -6) looking along +z over a world of mesh renderers, one of each kind that
/// must be drawn or left out, a sun, a particle system and two images.
class SceneFrameTest : public ::testing::Test {
protected:
    // Each TEST_F gets a fresh fixture, so a test may switch off the light or add modules without
    // affecting the next one. The materials are filled in before any renderer refers to them, and
    // the scene is built afterwards with every object parented to `world`, which stays at the
    // origin, so local positions read as world positions.
    SceneFrameTest() {
        EngineConfig config;
        config.log.console = false;
        engine = std::make_unique<Engine>(config);
        red.value.colour = Colour{0.9f, 0.1f, 0.1f, 1.0f};
        blue.value.colour = Colour{0.1f, 0.1f, 0.9f, 1.0f};
        // An alpha of 0.4 is what sends this material's renderers to the blended list; red, blue
        // and glow end up in the opaque one.
        glass.value.colour = Colour{0.5f, 0.8f, 1.0f, 0.4f};
        // The alpha acts as a strength here: (1.0, 0.5, 0.0) times 0.5 is gathered as (0.5, 0.25,
        // 0.0).
        glow.value.emissive = Colour{1.0f, 0.5f, 0.0f, 0.5f};
        glow.value.shading = Shading::Flat;

        world = &engine->CreateObjectIn(engine->ActiveScene(), "World");
        world->AddBehaviour<SceneLook>().skyColour = Colour{0.2f, 0.5f, 0.95f, 1.0f};
        SceneObject& sun = engine->CreateObject("Sun", world);
        sun.SetEulerAngles({50.0f, 30.0f, 0.0f});
        light = &sun.AddBehaviour<DirectionalLight>();
        light->colour = Colour{1.0f, 0.9f, 0.8f, 1.0f};
        light->intensity = 0.5f;
        SceneObject& eye = engine->CreateObject("Camera", world);
        // With the eye at z = -6 looking along +z, an object's expected depth is simply its z plus
        // 6.
        eye.SetPosition({0.0f, 1.0f, -6.0f});
        camera = &eye.AddBehaviour<Camera>();
    }

    // Objects are gathered in the order they are created, so the order of calls to this helper
    // fixes the indices the tests use. An empty `materials` list is allowed and gives the grey
    // fallback. The returned reference lets a caller disable the renderer or change its primitive
    // afterwards.
    MeshRenderer& AddRenderer(const std::string& name, const Vec3& at,
                              std::vector<AssetRef<Material>> materials) {
        SceneObject& object = engine->CreateObject(name, world);
        object.SetPosition(at);
        MeshRenderer& renderer = object.AddBehaviour<MeshRenderer>();
        renderer.SetMaterials(std::move(materials));
        return renderer;
    }

    // Takes the camera from the fixture explicitly; `viewOffset` is in the camera's own space and
    // zero means no shake.
    [[nodiscard]] render::SceneFrame Gather(const Vec3& viewOffset = Vec3(0.0f)) {
        return render::GatherSceneFrame(*engine, camera, {}, viewOffset);
    }

    std::unique_ptr<Engine> engine;
    StoredAsset<Material> red{"Red"}, blue{"Blue"}, glass{"Glass"}, glow{"Glow"};
    // These three point at things the engine creates and are set in the constructor, so they are
    // usable only while `engine` lives.
    SceneObject* world = nullptr;
    DirectionalLight* light = nullptr;
    Camera* camera = nullptr;
};

TEST_F(SceneFrameTest, DrawsEnabledRenderersOnActiveObjectsWithTheirFirstMaterial) {
    const MeshRenderer& box = AddRenderer("Box", {0, 1, 0}, {AssetRef(red), AssetRef(blue)});
    const MeshRenderer& plain = AddRenderer("Plain", {2, 1, 0}, {});
    const MeshRenderer& lamp = AddRenderer("Lamp", {-2, 1, 0}, {AssetRef(glow)});
    AddRenderer("Off", {0, 2, 0}, {AssetRef(blue)}).SetEnabled(false);
    // Here the renderer itself stays enabled and its object is switched off, unlike "Off" above,
    // so the two conditions are tested apart.
    AddRenderer("Hidden", {0, 3, 0}, {AssetRef(blue)}).Object().SetActive(false);
    AddRenderer("Nothing", {0, 4, 0}, {AssetRef(blue)}).primitive = PrimitiveShape::None;

    const render::SceneFrame frame = Gather();
    ASSERT_TRUE(frame.hasCamera);
    // An assertion that stops the test, because the loop below indexes the list up to 2.
    ASSERT_EQ(frame.opaque.size(), 3u) << "disabled, inactive and empty renderers are left out";
    EXPECT_TRUE(frame.blended.empty());

    struct Expected {
        const char* name;
        const MeshRenderer* renderer;
        Colour colour;
        Vec3 emissive;
        bool flat;
    };
    // Rows are matched to draw items by index, so they must stay in the order the renderers were
    // added. The lamp expects a default `Colour{}` because `glow` sets only its emissive and
    // shading.
    const Expected expected[] = {
        {"the first of two materials", &box, red.value.colour, Vec3(0.0f), false},
        {"grey without materials", &plain, Colour{0.8f, 0.8f, 0.8f, 1.0f}, Vec3(0.0f), false},
        {"emissive times its alpha, flat", &lamp, Colour{}, Vec3(0.5f, 0.25f, 0.0f), true},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& e = expected[i];
        const render::MeshDrawItem& item = frame.opaque[i];
        SCOPED_TRACE(e.name);
        // Compares addresses: the item must refer to the renderer's own mesh, not to an equal one.
        EXPECT_EQ(item.mesh, &e.renderer->GetMesh()) << "in scene order";
        EXPECT_EQ(item.model, e.renderer->Object().LocalToWorld());
        EXPECT_EQ(item.colour, e.colour);
        EXPECT_EQ(item.emissive, e.emissive);
        EXPECT_EQ(item.flat, e.flat);
        // Depth is measured along the view direction, not as a straight line: the boxes at x = 2
        // and x = -2 also give 0 + 6 = 6, where the straight distance would be about 6.32.
        EXPECT_NEAR(item.depth, 6.0f, 1e-5f) << "the origin's distance in front of the camera";
    }
}

// The three glass boxes are added at depths 3, 11 and 7, so neither the order of creation nor its
// reverse would pass for the sorted 11, 7, 3. The solid box shows that opaque surfaces stay out of
// that list.
TEST_F(SceneFrameTest, SeeThroughSurfacesComeFarToNear) {
    AddRenderer("Near", {0, 1, -3}, {AssetRef(glass)});
    AddRenderer("Far", {0, 1, 5}, {AssetRef(glass)});
    AddRenderer("Middle", {0, 1, 1}, {AssetRef(glass)});
    AddRenderer("Solid", {0, 1, 0}, {AssetRef(red)});

    const render::SceneFrame frame = Gather();
    EXPECT_EQ(frame.opaque.size(), 1u);
    const float depths[] = {11.0f, 7.0f, 3.0f};
    ASSERT_EQ(frame.blended.size(), std::size(depths));
    for (std::size_t i = 0; i < std::size(depths); ++i)
        EXPECT_NEAR(frame.blended[i].depth, depths[i], 1e-5f) << "blended " << i;
}

TEST_F(SceneFrameTest, TheCameraTheSunAndTheShake) {
    const render::SceneFrame still = Gather();
    EXPECT_EQ(still.view, camera->ViewMatrix());
    EXPECT_EQ(still.viewProjection, camera->ProjectionMatrix() * camera->ViewMatrix());
    EXPECT_EQ(still.sky, (Colour{0.2f, 0.5f, 0.95f, 1.0f}));
    EXPECT_LT(glm::length(still.light.direction - glm::normalize(light->Direction())), 1e-6f);
    // The sun's colour times its intensity of 0.5: (1.0, 0.9, 0.8) becomes (0.5, 0.45, 0.4).
    EXPECT_EQ(still.light.colour, Vec3(0.5f, 0.45f, 0.4f));
    EXPECT_EQ(still.light.ambient, Vec3(0.4f, 0.4f, 0.45f)) << "the scene look's default";
    // The camera's focus, 10 units ahead, is at the middle of the shadow box.
    const Vec4 focus = still.light.viewProjection * Vec4(0.0f, 1.0f, 4.0f, 1.0f);
    // Zero in x and y is the centre of clip space whatever w is, so no division is needed.
    EXPECT_NEAR(focus.x, 0.0f, 1e-4f);
    EXPECT_NEAR(focus.y, 0.0f, 1e-4f);

    // The shake moves the camera in its own space: a point seen ahead moves the other way.
    const render::SceneFrame shaken = Gather(Vec3(0.5f, 0.0f, 0.0f));
    const Vec4 ahead(0.0f, 1.0f, 0.0f, 1.0f);
    // Moving the camera 0.5 to its own +x lowers the point's view-space x by 0.5.
    EXPECT_NEAR((shaken.view * ahead).x, (still.view * ahead).x - 0.5f, 1e-5f);
    // The offset enters through the view alone; the projection is the camera's unchanged.
    EXPECT_EQ(shaken.viewProjection, camera->ProjectionMatrix() * shaken.view);

    // Done last, since the checks above need the sun.
    light->SetEnabled(false);
    EXPECT_EQ(Gather().light.colour, Vec3(0.75f)) << "without a sun, the default light";
}

TEST_F(SceneFrameTest, ParticlesAndPicturesStandingInTheWorld) {
    SceneObject& sparks = engine->CreateObject("Sparks", world);
    ParticleSystem& system = sparks.AddBehaviour<ParticleSystem>();
    system.burstCount = 5;
    system.Play();
    system.Simulate(0.1f);
    SceneObject& offSparks = engine->CreateObject("Off sparks", world);
    ParticleSystem& off = offSparks.AddBehaviour<ParticleSystem>();
    off.Play();
    // Played and simulated like the first system before being disabled, so it is left out for
    // being disabled and not for never having run.
    off.Simulate(0.1f);
    off.SetEnabled(false);

    SceneObject& emoji = engine->CreateObject("Emoji", world);
    emoji.SetPosition({1.0f, 2.0f, 0.0f});
    emoji.SetLocalScale({0.6f, 0.4f, 1.0f});
    emoji.AddBehaviour<Image>().shape = UiShape::Circle;
    // Placed at the scene's root beside `world`; the image below it differs from the emoji by
    // having a canvas above it.
    SceneObject& canvas = engine->CreateObjectIn(engine->ActiveScene(), "Canvas");
    canvas.AddBehaviour<Canvas>();
    engine->CreateObject("On screen", &canvas).AddBehaviour<Image>();

    const render::SceneFrame frame = Gather();
    ASSERT_EQ(frame.particles.size(), system.AliveCount()) << "the disabled system's are left out";
    // Guards the calls to `front()` below, which are undefined on an empty list.
    ASSERT_FALSE(frame.particles.empty());
    const Particle& first = system.Particles().front();
    EXPECT_EQ(frame.particles.front().centre, first.position);
    EXPECT_FLOAT_EQ(frame.particles.front().halfSize, system.SizeOf(first) * 0.5f);

    ASSERT_EQ(frame.billboards.size(), 1u) << "an image on a canvas is the UI's";
    const render::BillboardDrawItem& board = frame.billboards.front();
    EXPECT_EQ(board.sprite, nullptr);
    EXPECT_EQ(board.shape, UiShape::Circle);
    EXPECT_EQ(board.centre, Vec3(1.0f, 2.0f, 0.0f));
    // Half the object's scale on each axis: 0.6 gives 0.3 and 0.4 gives 0.2.
    EXPECT_NEAR(board.halfSize.x, 0.3f, 1e-6f);
    EXPECT_NEAR(board.halfSize.y, 0.2f, 1e-6f);
    EXPECT_NEAR(board.depth, 6.0f, 1e-5f);
}

TEST_F(SceneFrameTest, WithoutACameraOnlyTheSky) {
    AddRenderer("Box", {0, 1, 0}, {AssetRef(red)});
    // The scene still holds the fixture's camera; passing null must not fall back on it. The sky
    // is nevertheless filled in from the scene look.
    const render::SceneFrame frame = render::GatherSceneFrame(*engine, nullptr, {});
    EXPECT_FALSE(frame.hasCamera);
    EXPECT_EQ(frame.sky, (Colour{0.2f, 0.5f, 0.95f, 1.0f}));
    EXPECT_TRUE(frame.opaque.empty());
}

TEST_F(SceneFrameTest, ThePresentationsLooksAreDrawnOnTheirObjectsAndBelowThem) {
    // An enemy winding up: its arm, with the sleeve mesh hanging half a unit below the shoulder.
    SceneObject& body = engine->CreateObject("Enemy", world);
    body.SetPosition({0, 1, 0});
    SceneObject& arm = engine->CreateObject("RightArm", &body);
    arm.SetLocalPosition({0.3f, 0.5f, 0.0f});
    SceneObject& sleeve = engine->CreateObject("ArmMesh", &arm);
    sleeve.SetLocalPosition({0.0f, -0.5f, 0.0f});
    sleeve.AddBehaviour<MeshRenderer>().SetMaterials({AssetRef(red)});
    AddRenderer("Bystander", {3, 1, 0}, {AssetRef(blue)});
    Presentation& shown = engine->AddModule<Presentation>();

    const render::SceneFrame before = Gather();
    ASSERT_EQ(before.opaque.size(), 2u);
    // Column 3 of the model matrix is the translation. The sleeve starts at 1 + 0.5 - 0.5 = 1.0,
    // with the shoulder at 1.5, so the later check for more than half a unit's rise means above
    // the shoulder.
    const float hangingAt = before.opaque[0].model[3].y;

    shown.WindUp(body, &arm, 1.0f);
    shown.Trail(arm, {0, 2, 0});
    // A streak needs two points; these lie one unit apart in z. The scene has no particle system,
    // so all the squares counted below come from the trail.
    shown.Trail(arm, {0, 2, 1});
    const render::SceneFrame windUp = Gather();
    const render::MeshDrawItem& raised = windUp.opaque[0];
    EXPECT_GT(raised.model[3].y, hangingAt + 0.5f) << "the sleeve swings up over the shoulder";
    EXPECT_GT(raised.colour.r, raised.colour.g * 2.0f) << "reddened";
    // The red material has no emissive of its own, so this glow can come only from the wind-up.
    EXPECT_GT(raised.emissive.r, 0.0f);
    EXPECT_EQ(windUp.opaque[1].colour, blue.value.colour) << "only the striking enemy";
    EXPECT_EQ(windUp.opaque[1].model, before.opaque[1].model);
    EXPECT_GT(windUp.particles.size(), 5u) << "the trail is a streak of squares";

    shown.Flash(body);
    const render::SceneFrame flash = Gather();
    const render::MeshDrawItem& flashed = flash.opaque[0];
    // The material's own green and blue are just 0.1, so values above 0.8 must come from the
    // flash, which is laid over the wind-up already started.
    EXPECT_GT(flashed.colour.g, 0.8f) << "a flash drowns the red in white";
    EXPECT_GT(flashed.colour.b, 0.8f);
}

} // namespace
