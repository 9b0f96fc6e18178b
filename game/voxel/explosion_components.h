// The entity components of the voxel explosion: the request, the two cube models, the marks on
// each cube. A producer asks for an explosion with RequestExplosion; the spawn and push systems
// (explosion_spawn_system.h, explosion_system.h) do the rest on the world's next update.
#pragma once

#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"
#include "engine/entities/world.h"
#include "engine/math/math.h"

namespace game {

/// A request for one explosion; lives on an entity of its own until the spawn system handles it.
struct ExplosionEvent {
    static constexpr const char* ComponentName = "ExplosionEvent";

    bool IsCivilian = false;     ///< false: the enemy cube model; true: the civilian one
    engine::Vec3 Position{0.0f}; ///< world units: where the model's origin goes
    float RotationY = 0.0f;      ///< degrees: the body's heading about the vertical axis
    float Scale = 1.0f;          ///< uniform size of the body; scales the model and the push
    /// The way the killing blow travelled (world, level, unit), or zero for none: the impact
    /// point moves against it by the model reference's BlowShift, so the cubes fly on with it.
    engine::Vec3 BlowDirection{0.0f};
};

/// The two cube models (entity templates). Exactly one entity of the world carries it; each level
/// scene's conversion adds it again after the world was emptied.
struct ExplosionPrefabRef {
    static constexpr const char* ComponentName = "ExplosionPrefabRef";

    engine::Entity Enemy;    ///< template root of the enemy cube model
    engine::Entity Civilian; ///< template root of the civilian cube model; may be null
    /// The push as content sets it: velocity per unit of distance from the impact point (1/s),
    /// and how far (units) the impact point moves against a request's BlowDirection.
    float PushSpeed = 5.0f;
    float BlowShift = 0.0f;

    static void RemapEntities(ExplosionPrefabRef& value, const engine::EntityRemapper& remap) {
        remap(value.Enemy);
        remap(value.Civilian);
    }
};

/// Marks an entity as one cube of a cube model.
struct VoxelComponent {
    static constexpr const char* ComponentName = "VoxelComponent";

    /// The cube's centre relative to the model's origin (units). In a template: the cube's
    /// position in the model plus its box's centre; in a placed copy: that vector turned by the
    /// body's heading, neither scaled nor moved. The push direction is taken from it.
    engine::Vec3 ColliderCenter{0.0f};
    /// 0 in a template; the request's Scale in a placed copy. Multiplies the push velocity.
    float ImpulseScale = 0.0f;
    /// Where the impact point sits off the body's axis (units, level; zero without a blow).
    engine::Vec3 ImpactShift{0.0f};
    /// Velocity per unit of distance from the impact point, 1/s.
    float PushSpeed = 5.0f;
};

/// On a cube once it has been pushed, so that it is pushed exactly once.
struct ExplodedTag {
    static constexpr const char* ComponentName = "ExplodedTag";
};

/// Asks for an explosion: a new entity carrying `request`, handled on the world's next update.
inline engine::Entity RequestExplosion(engine::World& world, const ExplosionEvent& request) {
    const engine::Entity entity = world.Create();
    world.Add<ExplosionEvent>(entity, request);
    return entity;
}

} // namespace game
