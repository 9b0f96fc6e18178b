// Conversion of cube models and of the model references into entity data.
#include "game/voxel/explosion_authoring.h"

#include "engine/entities/conversion/conversion_context.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game/voxel/explosion_components.h"
#include "game/voxel/voxel_setup.h"

namespace game {

// Turns authored scene objects into the entity data the voxel explosion runs on. One path gathers
// a cube model's boxes and stores each centre as a VoxelComponent; the other resolves template
// references to entities and stores them in an ExplosionPrefabRef. In both, the overload taking a
// ConversionContext collects the input and hands it to a plain function that needs only the world.
void ConvertExplosionModel(engine::World& world, std::span<const VoxelCubeSource> cubes) {
    for (const VoxelCubeSource& cube : cubes) {
        // An object at (1, 0, 0) in the model with a box centre of (0, 0.5, 0) gets the centre (1,
        // 0.5, 0). ImpactShift and PushSpeed keep their defaults.
        world.Set<VoxelComponent>(cube.entity,
                                  VoxelComponent{cube.positionInModel + cube.boxCenter, 0.0f});
    }
}

void AddExplosionPrefabRef(engine::World& world, engine::Entity primary, engine::Entity enemy,
                           engine::Entity civilian) {
    world.Set<ExplosionPrefabRef>(primary, ExplosionPrefabRef{enemy, civilian});
}

namespace {
engine::Entity EntityOf(const engine::TemplateRef& reference, const TemplateEntityOf& templateOf) {
    // An empty reference never reaches templateOf, so no template is declared for it and the
    // component holds a null entity.
    return reference.IsEmpty() ? engine::NullEntity : templateOf(reference);
}

TemplateEntityOf Declaring(engine::ConversionContext& context) {
    // The function holds the context by reference, so it must not outlive the conversion call it
    // was made for.
    return [&context](const engine::TemplateRef& reference) {
        return context.DeclareTemplate(reference);
    };
}
} // namespace

void ExplosionAuthoring::Convert(engine::ConversionContext& context) {
    const engine::SceneObject& model = Object();
    std::vector<VoxelCubeSource> cubes;
    context.ForEachActiveObject(Object(), [&](engine::SceneObject& object) {
        for (const auto& behaviour : object.Behaviours()) {
            const auto* box = dynamic_cast<const engine::BoxCollider*>(behaviour.get());
            // A disabled collider gives no voxel, even on an active object.
            if (box == nullptr || !box->IsEnabled()) continue;
            cubes.push_back({context.PrimaryEntity(object),
                             model.InverseTransformPoint(object.Position()), box->center});
        }
    });
    Convert(context.GetWorld(), cubes);
}

void ExplosionPrefabRefAuthoring::Fields(engine::FieldVisitor& visitor) {
    visitor.Field("Enemy", Enemy);
    visitor.Field("Civilian", Civilian);
    visitor.Field("pushSpeed", pushSpeed);
    visitor.Field("blowShift", blowShift);
}

std::vector<engine::TemplateRef> ExplosionPrefabRefAuthoring::ReferencedTemplates() const {
    std::vector<engine::TemplateRef> templates;
    for (const engine::TemplateRef* reference : {&Enemy, &Civilian}) {
        // Duplicates are kept: if both fields name the same template, it is listed twice.
        if (!reference->IsEmpty()) templates.push_back(*reference);
    }
    return templates;
}

void ExplosionPrefabRefAuthoring::Convert(engine::World& world, engine::Entity primary,
                                          const TemplateEntityOf& templateOf) const {
    AddExplosionPrefabRef(world, primary, EntityOf(Enemy, templateOf),
                          EntityOf(Civilian, templateOf));
    // AddExplosionPrefabRef writes a fresh component with the default push of 5 and shift of 0, so
    // the authored values have to be copied in after it, not before.
    ExplosionPrefabRef& added = world.Get<ExplosionPrefabRef>(primary);
    added.PushSpeed = pushSpeed;
    added.BlowShift = blowShift;
}

void ExplosionPrefabRefAuthoring::Convert(engine::ConversionContext& context) {
    SetUpVoxelWorld(context.GetEngine());
    Convert(context.GetWorld(), context.PrimaryEntity(Object()), Declaring(context));
}

void ExplosionPrefabRefAuthoringBug::Fields(engine::FieldVisitor& visitor) {
    visitor.Field("_voxmanCubbedPrefab", voxmanCubbedPrefab);
}

std::vector<engine::TemplateRef> ExplosionPrefabRefAuthoringBug::ReferencedTemplates() const {
    if (voxmanCubbedPrefab.IsEmpty()) return {};
    return {voxmanCubbedPrefab};
}

void ExplosionPrefabRefAuthoringBug::Convert(engine::World& world, engine::Entity primary,
                                             const TemplateEntityOf& templateOf) const {
    // The push settings are not authored in this form, so the component keeps its defaults,
    // PushSpeed 5 and BlowShift 0.
    AddExplosionPrefabRef(world, primary, EntityOf(voxmanCubbedPrefab, templateOf),
                          engine::NullEntity);
}

void ExplosionPrefabRefAuthoringBug::Convert(engine::ConversionContext& context) {
    SetUpVoxelWorld(context.GetEngine());
    Convert(context.GetWorld(), context.PrimaryEntity(Object()), Declaring(context));
}

} // namespace game
