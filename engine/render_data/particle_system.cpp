// Emission, motion and ageing of particles.
#include "engine/render_data/particle_system.h"

#include "engine/assets/field_visitor.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float Gravity = 9.81f;
}

void ParticleSystem::Play() {
    // Seeding happens once per system, so playing again continues the random sequence instead of
    // repeating the first burst.
    if (!seeded) {
        const auto derived = static_cast<std::uint64_t>(Handle().index) * 0x9E3779B97F4A7C15ull +
                             GetTime().FrameCount();
        random.Seed(seed != 0 ? static_cast<std::uint64_t>(seed) : derived);
        seeded = true;
    }
    // Restarts the cycle and drops any owed fraction, while particles from an earlier play live
    // on.
    emitting = true;
    cycleTime = 0.0f;
    emissionCarry = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    emitting = false;
    if (clear) particles.clear();
}

void ParticleSystem::Emit(int count) {
    const SceneObject& object = Object();
    const Vec3 origin = object.Position();
    const Quat rotation = object.Rotation();
    const float spread = std::clamp(spreadDegrees, 0.0f, 180.0f) * DegToRad;
    // Whatever would exceed maxParticles is dropped, not postponed; a count of zero or less emits
    // nothing.
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        // Uniform over the cap of the cone: cos(angle) uniform between cos(spread) and 1.
        const float cosAngle = LerpUnclamped(1.0f, Cos(spread), random.Value());
        // Rounding could push the difference just below zero, and the square root would then give
        // NaN.
        const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
        const float around = random.Range(0.0f, 6.2831853f);
        // Local z is the cone's axis, which the object's rotation turns to its forward. A spread
        // of 180 degrees covers the whole sphere.
        const Vec3 local{sinAngle * Cos(around), sinAngle * Sin(around), cosAngle};
        Particle p;
        p.position = origin;
        // Variation only ever takes away: speed 5 with variation 0.4 gives speeds between 3 and 5.
        p.velocity = rotation * local * (speed * (1.0f - Clamp01(speedVariation) * random.Value()));
        p.lifetime = lifetime * (1.0f - Clamp01(lifetimeVariation) * random.Value());
        particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0.0f) return;
    // Living particles move before new ones are emitted, so a new particle starts its first frame
    // at the origin with age 0. Velocity is updated first and the position then uses the new
    // value.
    for (Particle& p : particles) {
        p.age += seconds;
        p.velocity.y -= Gravity * gravity * seconds;
        p.position += p.velocity * seconds;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!emitting) return;
    cycleTime += seconds;
    // Counts only the part of this step that lies within the duration: with duration 1, a step of
    // 0.3 from 0.9 to 1.2 emits for 0.1 seconds.
    const float emitSeconds =
        std::min(cycleTime, duration) - std::min(cycleTime - seconds, duration);
    // The fraction carries over so that low rates still emit: 10 per second at 0.016 a step adds
    // 0.16, and the seventh step reaches 1.12, emits one and keeps 0.12.
    emissionCarry += std::max(0.0f, emitSeconds) * emissionRate;
    const int steady = static_cast<int>(emissionCarry);
    emissionCarry -= static_cast<float>(steady);
    Emit(steady);
    if (cycleTime >= duration) {
        // The duration check keeps fmod from dividing by zero; a looping system without a duration
        // stops after its burst. Otherwise the overshoot carries on, so 1.2 of 1 becomes 0.2.
        if (loop && duration > 0.0f) {
            cycleTime = std::fmod(cycleTime, duration);
            Emit(burstCount);
        } else {
            emitting = false;
        }
    }
}

Colour ParticleSystem::ColourOf(const Particle& p) const noexcept {
    // Clamped because the unclamped interpolation would otherwise run past the end colour.
    const float t = Clamp01(p.LifeFraction());
    return {
        LerpUnclamped(startColour.r, endColour.r, t), LerpUnclamped(startColour.g, endColour.g, t),
        LerpUnclamped(startColour.b, endColour.b, t), LerpUnclamped(startColour.a, endColour.a, t)};
}

float ParticleSystem::SizeOf(const Particle& p) const noexcept {
    return LerpUnclamped(startSize, endSize, Clamp01(p.LifeFraction()));
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v.Field("burstCount", burstCount);
    v.Field("emissionRate", emissionRate);
    v.Field("duration", duration);
    v.Field("loop", loop);
    v.Field("playOnStart", playOnStart);
    v.Field("maxParticles", maxParticles);
    v.Field("seed", seed);
    v.Field("lifetime", lifetime);
    v.Field("lifetimeVariation", lifetimeVariation);
    v.Field("speed", speed);
    v.Field("speedVariation", speedVariation);
    v.Field("spreadDegrees", spreadDegrees);
    v.Field("startSize", startSize);
    v.Field("endSize", endSize);
    v.Field("startColour", startColour);
    v.Field("endColour", endColour);
    v.Field("gravity", gravity);
}

void ParticleSystem::StartStep() {
    if (playOnStart) Play();
}

void ParticleSystem::FrameStep() {
    Simulate(GetTime().DeltaTime());
}

void ParticleSystem::WhenDisabled() {
    // Clears the living particles too, but the random generator stays seeded for a later Play.
    Stop(true);
}

} // namespace engine
