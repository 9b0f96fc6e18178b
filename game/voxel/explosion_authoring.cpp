// Conversion of cube models and of the model references into entity data.
#include "game/voxel/explosion_authoring.h"

#include "game/voxel/explosion_components.h"

namespace game {

void ConvertExplosionModel(engine::World& world, std::span<const VoxelCubeSource> cubes) {
    for (const VoxelCubeSource& cube : cubes) {
        world.Set<VoxelComponent>(cube.entity, VoxelComponent{cube.positionInModel + cube.boxCenter, 0.0f});
    }
}

void AddExplosionPrefabRef(engine::World& world, engine::Entity primary, engine::Entity enemy,
                           engine::Entity civilian) {
    world.Set<ExplosionPrefabRef>(primary, ExplosionPrefabRef{enemy, civilian});
}

namespace {
engine::Entity EntityOf(const engine::TemplateRef& reference, const TemplateEntityOf& templateOf) {
    return reference.IsEmpty() ? engine::NullEntity : templateOf(reference);
}
} // namespace

void ExplosionPrefabRefAuthoring::Fields(engine::FieldVisitor& visitor) {
    visitor.Field("Enemy", Enemy);
    visitor.Field("Civilian", Civilian);
}

std::vector<engine::TemplateRef> ExplosionPrefabRefAuthoring::ReferencedTemplates() const {
    std::vector<engine::TemplateRef> templates;
    for (const engine::TemplateRef* reference : {&Enemy, &Civilian}) {
        if (!reference->IsEmpty()) templates.push_back(*reference);
    }
    return templates;
}

void ExplosionPrefabRefAuthoring::Convert(engine::World& world, engine::Entity primary,
                                          const TemplateEntityOf& templateOf) const {
    AddExplosionPrefabRef(world, primary, EntityOf(Enemy, templateOf), EntityOf(Civilian, templateOf));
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
    AddExplosionPrefabRef(world, primary, EntityOf(voxmanCubbedPrefab, templateOf), engine::NullEntity);
}

} // namespace game
