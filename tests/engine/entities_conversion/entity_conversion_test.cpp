// Scene conversion: a fixture scene's marked objects, its declared template with its linked
// group, a floor copy made at run time, problems in content, and a clean and reload.
#include "engine/assets/content.h"
#include "engine/entities/conversion/authoring_behaviour.h"
#include "engine/entities/conversion/body_components.h"
#include "engine/entities/conversion/conversion_context.h"
#include "engine/entities/conversion/debris_physics_system.h"
#include "engine/entities/conversion/entity_conversion.h"
#include "engine/entities/conversion/entity_world_module.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

constexpr float Dt = 1.0f / 60.0f;

/// The component a test authoring behaviour adds: a link to an entity template.
struct ModelRef {
    static constexpr const char* ComponentName = "ModelRef";
    Entity Model;
};

/// Declares `model` and puts its entity template on the object's primary entity.
class ModelRefAuthoring final : public AuthoringBehaviour {
public:
    TemplateRef model;
    void Fields(FieldVisitor& visitor) override { visitor.Field("model", model); }
    void Convert(ConversionContext& context) override {
        context.AddComponent(Object(), ModelRef{context.DeclareTemplate(model)});
    }
};

bool Near(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) < 1e-4f;
}

class SceneConversion : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsTypes(content.Types().behaviours);
        RegisterEntityConversionTypes(content.Types().behaviours);
        content.Types().behaviours.Register<ModelRefAuthoring>("ModelRefAuthoring");
        const ContentErrors errors =
            content.Open(std::string(TAPSTRIKE_TEST_DATA_DIR) + "/entities_conversion");
        ASSERT_TRUE(errors.empty()) << FormatErrors(errors);
        (void)engine.Module<EntityConversion>(); // installed at start-up, as the game does
    }

    Scene& Load(int buildIndex) {
        auto load = content.LoadSceneAsync(buildIndex);
        for (int i = 0; i < 10 && !load->IsDone(); ++i)
            engine.Frame(Dt);
        EXPECT_TRUE(load->IsDone() && !load->Failed()) << FormatErrors(load->Errors());
        return *load->GetScene();
    }

    /// Non-template entities with a box: the bodies the physics will make.
    std::vector<Entity> BodyEntities() {
        std::vector<Entity> found;
        world.Each<BodyBox>([&](Entity e, const BodyBox&) { found.push_back(e); });
        return found;
    }

    Engine engine{QuietEngineConfig()};
    Content& content = engine.Module<Content>();
    World& world = engine.Module<EntityWorldModule>().GetWorld();
};

TEST_F(SceneConversion, ALoadedSceneConvertsItsMarkedObjectsAndItsDeclaredTemplate) {
    auto load = content.LoadSceneAsync(0);
    while (!load->IsDone())
        engine.Frame(Dt);
    // Conversion ran before the done flag: the world already holds the entities.
    ASSERT_TRUE(world.HasUnique<ModelRef>());
    const Entity model = world.GetUnique<ModelRef>().Model;

    // The template: its root and its two active, solid cubes, in hierarchy order, all marked.
    ASSERT_TRUE(world.IsAlive(model));
    EXPECT_TRUE(world.Has<TemplateTag>(model));
    const LinkedGroup& group = world.Get<LinkedGroup>(model);
    ASSERT_EQ(group.Size(), 3u) << "the hidden cube and the trigger make no entity";
    EXPECT_EQ(group[0], model);
    for (const Entity member : group)
        EXPECT_TRUE(world.Has<TemplateTag>(member));

    // Placements in the root's frame (the authored root offset and turn do not count).
    const Entity a = group[1];
    EXPECT_TRUE(Near(world.Get<BodyPosition>(a).Value, {0.2f, 1.0f, 0.0f}));
    EXPECT_TRUE(Near(world.Get<BodyBox>(a).Center, {0.0f, 0.1f, 0.0f}));
    EXPECT_EQ(world.Get<BodyMass>(a).Value, 2.0f);
    EXPECT_TRUE(world.Has<BodyVelocity>(a));
    const Entity b = group[2];
    EXPECT_TRUE(Near(world.Get<BodyPosition>(b).Value, {-0.2f, 0.5f, 0.1f}));
    EXPECT_NEAR(std::abs(glm::dot(world.Get<BodyRotation>(b).Value, EulerDegrees({0, 0, 30}))),
                1.0f, 1e-5f);
    const Mat4& scale = world.Get<BodyScaleMatrix>(b).Value;
    EXPECT_FLOAT_EQ(scale[0][0], 0.5f);
    EXPECT_FLOAT_EQ(scale[2][2], 0.5f);
    EXPECT_EQ(scale[3][3], 1.0f);

    // The scene: the placed floor is static where it was placed, the marked crate is dynamic,
    // the unmarked crate stays a scene object only.
    const std::vector<Entity> bodies = BodyEntities();
    ASSERT_EQ(bodies.size(), 2u);
    int statics = 0;
    for (const Entity body : bodies) {
        if (world.Has<BodyMass>(body)) {
            // Its load finished at the start of a frame whose entity update let it fall a little.
            const Vec3 at = world.Get<BodyPosition>(body).Value;
            EXPECT_TRUE(Near({at.x, 3.0f, at.z}, {1.0f, 3.0f, 0.0f}));
            EXPECT_NEAR(at.y, 3.0f, 0.01f);
        } else {
            ++statics;
            EXPECT_TRUE(Near(world.Get<BodyPosition>(body).Value, {0.0f, 2.0f, 0.0f}));
            EXPECT_TRUE(Near(world.Get<BodyBox>(body).Size, {10.0f, 1.0f, 10.0f}));
        }
    }
    EXPECT_EQ(statics, 1);
    // The scene physics no longer simulates what became an entity body.
    Scene& scene = *load->GetScene();
    SceneObject* crate = scene.FindObject("Entity crates/Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_FALSE(crate->FindBehaviour<RigidBody>()->IsEnabled());
    EXPECT_FALSE(crate->FindBehaviour<BoxCollider>()->IsEnabled());
    EXPECT_TRUE(scene.FindObject("Scene crate")->FindBehaviour<RigidBody>()->IsEnabled());
    EXPECT_EQ(scene.Roots().size(), 4u) << "the template's scratch copy is gone";

    // A copy of the template is a whole, live model; the physics picks its cubes up.
    const Entity copy = world.CreateFromTemplate(model);
    EXPECT_FALSE(world.Has<TemplateTag>(copy));
    EXPECT_EQ(world.Get<LinkedGroup>(copy).Size(), 3u);
    engine.Frame(Dt);
    DebrisPhysicsSystem& physics = engine.Module<EntityWorldModule>().Physics();
    EXPECT_EQ(physics.Solver().BodyCount(), 3u) << "the crate and the copy's two cubes";
    EXPECT_FALSE(physics.BodyOf(world.Get<LinkedGroup>(copy)[1]).IsNull());
}

TEST_F(SceneConversion, ACopyMadeAtRunTimeConvertsWhereItsMakerPutIt) {
    SceneObject& level = engine.CreateObject("Level");
    SceneObject* floor = content.CreateCopy("Floor", &level);
    ASSERT_NE(floor, nullptr);
    floor->SetPosition({3.0f, -1.0f, 4.0f}); // placed after the copy was made, as the level does
    EXPECT_TRUE(BodyEntities().empty());

    engine.Frame(Dt);
    const std::vector<Entity> bodies = BodyEntities();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(Near(world.Get<BodyPosition>(bodies[0]).Value, {3.0f, -1.0f, 4.0f}));
    EXPECT_FALSE(engine.Module<EntityWorldModule>().Physics().StaticBoxOf(bodies[0]).IsNull());

    // It converts once, and the entity stays when its scene object goes.
    engine.Frame(Dt);
    floor->Destroy();
    engine.Frame(Dt);
    EXPECT_EQ(BodyEntities().size(), 1u);
}

TEST_F(SceneConversion, ContentProblemsAreReportedAndLeaveNothingHalfMade) {
    Load(1);
    const Log& log = engine.GetLog();
    EXPECT_TRUE(log.HasErrorContaining("template 'Loop' declares itself"));
    EXPECT_TRUE(log.HasErrorContaining("Flat crates/Ball: only box colliders"));
    ASSERT_EQ(world.Count<ModelRef>(), 1u);
    const Entity loop = world.GetUnique<ModelRef>().Model;
    ASSERT_FALSE(loop.IsNull()) << "the outer reference gets the template";
    const Entity inner = world.Get<LinkedGroup>(loop)[0];
    EXPECT_TRUE(world.Get<ModelRef>(inner).Model.IsNull()) << "the cycle is cut with a null link";

    // The flat crate converts, but the physics refuses it once, without a crash.
    engine.Frame(Dt);
    engine.Frame(Dt);
    EXPECT_EQ(engine.Module<EntityWorldModule>().Physics().Solver().BodyCount(), 0u);
    std::size_t lines = 0;
    for (const std::string& line : log.ErrorLines())
        lines += line.find("gets no body") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(SceneConversion, AfterDestroyAllTheNextLoadBringsTemplatesAndReferencesBack) {
    Scene& first = Load(0);
    engine.Frame(Dt);
    DebrisPhysicsSystem& physics = engine.Module<EntityWorldModule>().Physics();
    ASSERT_EQ(physics.Solver().BodyCount(), 1u);
    const Entity oldModel = world.GetUnique<ModelRef>().Model;

    // What the game flow does between levels: unload, empty the world, load the next scene.
    content.UnloadSceneAsync(first);
    engine.Frame(Dt);
    world.DestroyAll();
    engine.Frame(Dt);
    EXPECT_EQ(world.AliveCount(), 0u);
    EXPECT_EQ(physics.Solver().BodyCount(), 0u) << "the bodies of destroyed entities go";

    Load(0);
    ASSERT_TRUE(world.HasUnique<ModelRef>());
    const Entity model = world.GetUnique<ModelRef>().Model;
    EXPECT_NE(model, oldModel);
    ASSERT_TRUE(world.IsAlive(model));
    EXPECT_EQ(world.Get<LinkedGroup>(model).Size(), 3u);
    EXPECT_EQ(world.Count<TemplateTag>(), 3u) << "one template, made anew";
    engine.Frame(Dt);
    EXPECT_EQ(physics.Solver().BodyCount(), 1u);
}

} // namespace
} // namespace engine
