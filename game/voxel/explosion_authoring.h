// The scene-side pieces of the voxel explosion that a level scene's conversion into entities
// reads: the mark on a cube model's root, and the two reference objects that make the
// ExplosionPrefabRef singleton. Each converts through a plain function that the authoring
// behaviour's Convert(ConversionContext&) feeds with what the conversion found (cube boxes,
// template entities), so the functions can be tested without scenes.
#pragma once

#include "engine/assets/field_visitor.h"
#include "engine/entities/conversion/authoring_behaviour.h"
#include "engine/entities/world.h"
#include "engine/math/math.h"

#include <functional>
#include <span>
#include <vector>

namespace game {

// --- cube models ---------------------------------------------------------------------------

/// One box collider of a cube model, as the conversion pass found it.
struct VoxelCubeSource {
    engine::Entity entity;              ///< primary entity of the collider's object
    engine::Vec3 positionInModel{0.0f}; ///< the object's position relative to the model's root
                                        ///< (its local position when it is a direct child)
    engine::Vec3 boxCenter{0.0f};       ///< the box collider's centre
};

/// Gives each cube its VoxelComponent: ColliderCenter = positionInModel + boxCenter, ImpulseScale
/// 0 (a template is never pushed). A second box on the same object replaces the first's centre.
/// The pass hands over only active box colliders of the model's root and its descendants.
void ConvertExplosionModel(engine::World& world, std::span<const VoxelCubeSource> cubes);

/// On the root of a cube model template: its child cubes (each with a box collider and a dynamic
/// body) become the model's voxels. The model converts as one tree: the cubes' bodies come from
/// the engine's conversion, their VoxelComponents from here.
class ExplosionAuthoring final : public engine::AuthoringBehaviour {
public:
    void Convert(engine::World& world, std::span<const VoxelCubeSource> cubes) const {
        ConvertExplosionModel(world, cubes);
    }
    /// Gathers every active, enabled box collider of the model's object and its children.
    void Convert(engine::ConversionContext& context) override;
    [[nodiscard]] bool ConvertsChildren() const noexcept override { return true; }
};

// --- the model references ------------------------------------------------------------------

/// The entity template the conversion pass made from a declared template (null for an empty
/// reference).
using TemplateEntityOf = std::function<engine::Entity(const engine::TemplateRef&)>;

/// Adds (or replaces) the ExplosionPrefabRef on `primary`.
void AddExplosionPrefabRef(engine::World& world, engine::Entity primary, engine::Entity enemy,
                           engine::Entity civilian);

/// In each level scene: names the enemy and the civilian cube models, so the world holds its
/// ExplosionPrefabRef again after every clearing. Its fields mirror the component's. Converting
/// it also makes sure the world runs the explosion systems (SetUpVoxelWorld), so a level scene
/// with its reference object bursts enemies even without the base scene's set-up object.
class ExplosionPrefabRefAuthoring final : public engine::AuthoringBehaviour {
public:
    engine::TemplateRef Enemy;    ///< enemy cube model template
    engine::TemplateRef Civilian; ///< civilian cube model template; may be empty
    float pushSpeed = 5.0f;       ///< velocity per unit of distance from the impact point, 1/s
    float blowShift = 0.0f;       ///< units the impact point moves against the killing blow

    void Fields(engine::FieldVisitor& visitor) override;

    /// The templates the conversion pass must turn into entity templates (empty ones skipped).
    [[nodiscard]] std::vector<engine::TemplateRef> ReferencedTemplates() const;
    /// Adds ExplosionPrefabRef to `primary` with the entity templates of Enemy and Civilian.
    void Convert(engine::World& world, engine::Entity primary,
                 const TemplateEntityOf& templateOf) const;
    /// Declares both templates and adds the ExplosionPrefabRef to the primary entity.
    void Convert(engine::ConversionContext& context) override;
};

/// The single-model form of the reference object: the enemy model only, no civilian one.
class ExplosionPrefabRefAuthoringBug final : public engine::AuthoringBehaviour {
public:
    engine::TemplateRef
        voxmanCubbedPrefab; ///< the cube model template (authored "_voxmanCubbedPrefab")

    void Fields(engine::FieldVisitor& visitor) override;

    [[nodiscard]] std::vector<engine::TemplateRef> ReferencedTemplates() const;
    /// Adds ExplosionPrefabRef with Enemy = the model's entity template, Civilian = null.
    void Convert(engine::World& world, engine::Entity primary,
                 const TemplateEntityOf& templateOf) const;
    void Convert(engine::ConversionContext& context) override;
};

} // namespace game
