// The one-time push of the voxel cubes.
#include "game/voxel/explosion_system.h"

#include "engine/core/random.h"
#include "game/voxel/cube_body_components.h"
#include "game/voxel/voxel_math.h"

namespace game {

static_assert(ExplosionSystem::MaxAngleDeviation == 27.000002f,
              "the angle spread is the single-precision product 0.15f × 180");

ExplosionSystem::ExplosionSystem(engine::Random& random)
    : ExplosionSystem(XorShiftRandom::FromEngineRandom(random)) {}

ExplosionSystem::ExplosionSystem(XorShiftRandom generator) : random(generator) {
    RunWhenMatching<VoxelComponent, BodyVelocity, BodyRotation>(engine::Exclude<ExplodedTag>{});
}

engine::Vec3 ExplosionSystem::PushDirection(const engine::Vec3& colliderCenter) noexcept {
    // From the impact point to the cube, blended towards level by FromPointDirWeight.
    const engine::Vec3 fromImpact{colliderCenter.x, colliderCenter.y - ImpactPosY,
                                  colliderCenter.z};
    const engine::Vec3 level{colliderCenter.x, 0.0f, colliderCenter.z};
    return fromImpact + (level - fromImpact) * FromPointDirWeight;
}

engine::Vec3 ExplosionSystem::PushVelocity(const VoxelComponent& voxel,
                                           const engine::Vec3& angleDegrees,
                                           float magnitudeFactor) {
    const engine::Quat turn = engine::EulerDegrees(angleDegrees); // z, then x, then y
    // A blow moves the impact point off the axis: the cubes fly from there (level, so the
    // vertical rule of the push stays as it is).
    const engine::Vec3 fromShiftedImpact = voxel.ColliderCenter - voxel.ImpactShift;
    const engine::Vec3 velocity =
        RotateVector(turn, PushDirection(fromShiftedImpact)) * magnitudeFactor * voxel.PushSpeed;
    return voxel.ImpulseScale * velocity;
}

void ExplosionSystem::Step(float /*deltaSeconds*/) {
    engine::CommandBuffer& commandBuffer = Commands();
    GetWorld().Each<VoxelComponent, BodyVelocity, BodyRotation>(
        engine::Exclude<ExplodedTag>{}, [&](engine::Entity cube, const VoxelComponent& voxel,
                                            BodyVelocity& velocity, const BodyRotation&) {
            engine::Vec3 angles;
            angles.x = random.Range(-MaxAngleDeviation, MaxAngleDeviation);
            angles.y = random.Range(-MaxAngleDeviation, MaxAngleDeviation);
            angles.z = random.Range(-MaxAngleDeviation, MaxAngleDeviation);
            const float magnitude = random.Range(MinMagnitude, MaxMagnitude);
            velocity.Linear = PushVelocity(voxel, angles, magnitude);
            commandBuffer.Add<ExplodedTag>(cube);
        });
}

} // namespace game
