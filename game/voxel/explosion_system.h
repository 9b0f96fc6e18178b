// Pushes every freshly placed cube once: a velocity away from an impact point inside the body,
// turned and stretched a little at random, then a tag so the cube is never pushed again.
#pragma once

#include "engine/entities/system.h"
#include "engine/math/math.h"
#include "game/voxel/explosion_components.h"
#include "game/voxel/xor_shift_random.h"

namespace engine {
class Random;
}

namespace game {

/// Gives each cube with a VoxelComponent, a BodyVelocity and a BodyRotation but no ExplodedTag
/// its push velocity, and tags it through the command buffer.
///
/// Per cube, with c its ColliderCenter less its ImpactShift (zero without a blow): d = (c.x,
/// (c.y − ImpactPosY) × (1 − FromPointDirWeight), c.z), not normalised, so cubes farther from the
/// impact fly faster; three angles in [−MaxAngleDeviation, MaxAngleDeviation) degrees (x, y, z),
/// then m in [0.85, 1.15), all from the system's own generator in that order; velocity =
/// ImpulseScale × (r(d) × m × PushSpeed), with r the Euler turn of the angles (z, then x, then
/// y). PushSpeed is Speed unless content sets it. The angular velocity is left alone.
class ExplosionSystem final : public engine::System {
public:
    // --- constants (single precision) ---
    static constexpr float Speed = 5.0f;               ///< velocity per unit of distance, 1/s
    static constexpr float ModelHeight = 1.92f;        ///< units: height of a cube model
    static constexpr float FromPointDirWeight = 0.35f; ///< pull of the vertical part to level
    static constexpr float MaxDeviation = 0.15f;       ///< relative spread of the push magnitude
    static constexpr float ImpactPosY = 0.64f;         ///< units above the model's origin
    static constexpr float MaxAngleDeviation = MaxDeviation * 180.0f; ///< degrees, per axis
    /// The magnitude factor's range, 1 ∓ MaxDeviation (its width is 0.29999995 in floats).
    static constexpr float MinMagnitude = 0.85f;
    static constexpr float MaxMagnitude = 1.15f;

    /// Seeds the generator from one draw of the engine's general random source.
    explicit ExplosionSystem(engine::Random& random);
    /// Uses `generator` as it is (tests).
    explicit ExplosionSystem(XorShiftRandom generator);

    /// The push direction of a cube centred at `colliderCenter` (model-relative, turned).
    [[nodiscard]] static engine::Vec3 PushDirection(const engine::Vec3& colliderCenter) noexcept;
    /// The velocity of `voxel` for the given random turn (degrees about x, y, z) and magnitude
    /// factor.
    [[nodiscard]] static engine::Vec3 PushVelocity(const VoxelComponent& voxel,
                                                   const engine::Vec3& angleDegrees,
                                                   float magnitudeFactor);

    /// The generator's current state; it carries on across explosions and levels.
    [[nodiscard]] const XorShiftRandom& Generator() const noexcept { return random; }

protected:
    void Step(float deltaSeconds) override;

private:
    XorShiftRandom random; // private to the system, never reseeded
};

} // namespace game
