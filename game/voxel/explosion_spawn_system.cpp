// Spawning and placing cube models for explosion requests.
#include "game/voxel/explosion_spawn_system.h"

#include "engine/core/log.h"
#include "game/voxel/cube_body_components.h"
#include "game/voxel/voxel_math.h"

#include <span>

namespace game {

// Serves explosion requests in two stages: Step copies the pending requests out of the world, then
// handles them one by one. For each, ModelFor chooses a template or logs why there is none, and
// PlaceCopy rewrites the components of the new copy from their template values. The request is
// queued for destruction in both cases, so a failed one is reported once and not retried. The
// values PlaceCopy leaves in VoxelComponent are what ExplosionSystem later turns into a velocity.
ExplosionSpawnSystem::ExplosionSpawnSystem(engine::Log& log) : log(log) {
    RunWhenMatching<ExplosionEvent>();
}

void ExplosionSpawnSystem::Step(float /*deltaSeconds*/) {
    engine::World& entityWorld = GetWorld();
    // Copies are made outside the query: instantiating adds entities and components.
    pending.clear();
    entityWorld.Each<ExplosionEvent>([this](engine::Entity entity, const ExplosionEvent& request) {
        pending.emplace_back(entity, request);
    });
    for (const auto& [entity, request] : pending) {
        const engine::Entity model = ModelFor(request);
        if (!model.IsNull()) PlaceCopy(entityWorld, entityWorld.CreateFromTemplate(model), request);
        Commands().Destroy(entity);
    }
}

engine::Entity ExplosionSpawnSystem::ModelFor(const ExplosionEvent& request) {
    engine::World& entityWorld = GetWorld();
    const std::size_t references = entityWorld.Count<ExplosionPrefabRef>();
    // Zero and several references both fail here, which also guards the GetUnique call below.
    if (references != 1) {
        log.Error("ExplosionSpawnSystem: explosion request dropped: the entity world holds {} "
                  "ExplosionPrefabRef, expected exactly 1 (is a level scene with its reference "
                  "object converted?)",
                  references);
        return engine::NullEntity;
    }
    const ExplosionPrefabRef& models = entityWorld.GetUnique<ExplosionPrefabRef>();
    const engine::Entity model = request.IsCivilian ? models.Civilian : models.Enemy;
    const char* which = request.IsCivilian ? "Civilian" : "Enemy";
    if (model.IsNull()) {
        log.Error("ExplosionSpawnSystem: explosion request dropped: ExplosionPrefabRef.{} is the "
                  "null entity; give the scene's reference object a {} cube model",
                  which, which);
        return engine::NullEntity;
    }
    // A reference can be non-null and still name a destroyed entity, so the null test above is not
    // enough.
    if (!entityWorld.IsAlive(model)) {
        log.Error("ExplosionSpawnSystem: explosion request dropped: ExplosionPrefabRef.{} refers "
                  "to {}, which no longer exists",
                  which, engine::ToString(model));
        return engine::NullEntity;
    }
    return model;
}

// Reads and overwrites the same components, so it must run once per fresh copy: a second call
// would turn and scale the cubes again.
void ExplosionSpawnSystem::PlaceCopy(engine::World& world, engine::Entity copyRoot,
                                     const ExplosionEvent& request) {
    const engine::Quat turn = HeadingRotation(request.RotationY);
    // ColliderCenter is turned but not scaled, because ExplosionSystem multiplies the whole
    // velocity by ImpulseScale; scaling both would count the factor twice.
    const float scale = request.Scale;
    const engine::Vec3 origin = request.Position;
    // The push as the model reference sets it; a world without one pushes as the defaults do.
    const ExplosionPrefabRef push = world.Count<ExplosionPrefabRef>() == 1
                                        ? world.GetUnique<ExplosionPrefabRef>()
                                        : ExplosionPrefabRef{};
    engine::Vec3 blow = request.BlowDirection;
    blow.y = 0.0f;
    // Points against the levelled blow. ExplosionSystem subtracts this shift from ColliderCenter,
    // so the cubes gain speed along the blow: a BlowDirection of (3, 4, 0) gives (-BlowShift, 0,
    // 0), which adds BlowShift to each cube's x. A zero or purely vertical blow gives no shift.
    const engine::Vec3 impactShift = -push.BlowShift * engine::NormalizedOrZero(blow);
    // Element-wise factor of the scale matrix: diagonal (s, s, s, 1), everything else 0.
    engine::Mat4 scaleFactor(0.0f);
    scaleFactor[0][0] = scaleFactor[1][1] = scaleFactor[2][2] = scale;
    scaleFactor[3][3] = 1.0f;

    // A model of a single entity has no linked group: it is its own group.
    const engine::LinkedGroup* group = world.TryGet<engine::LinkedGroup>(copyRoot);
    const std::span<const engine::Entity> members =
        group != nullptr ? std::span<const engine::Entity>(group->Items)
                         : std::span<const engine::Entity>(&copyRoot, 1);
    for (const engine::Entity cube : members) {
        if (!world.IsAlive(cube)) continue;
        VoxelComponent* voxel = world.TryGet<VoxelComponent>(cube);
        if (voxel == nullptr) continue;
        if (auto* position = world.TryGet<BodyPosition>(cube)) {
            // Scale, turn, then move. With Scale 2, RotationY 90 and Position (10, 0, 5), a cube
            // at (1, 0.5, 0) becomes (2, 1, 0), then (0, 1, -2), and ends at (10, 1, 3).
            position->Value = origin + RotateVector(turn, scale * position->Value);
        }
        if (auto* rotation = world.TryGet<BodyRotation>(cube)) {
            rotation->Value = turn * rotation->Value;
        }
        *voxel = VoxelComponent{RotateVector(turn, voxel->ColliderCenter), scale, impactShift,
                                push.PushSpeed};
        if (auto* size = world.TryGet<BodyScaleMatrix>(cube)) {
            engine::Mat4& m = size->Value;
            // An entry-by-entry product, not a matrix product: a diagonal entry of 0.12 with Scale
            // 2 becomes 0.24.
            for (int column = 0; column < 4; ++column) {
                for (int row = 0; row < 4; ++row)
                    m[column][row] *= scaleFactor[column][row];
            }
        }
    }
}

} // namespace game
