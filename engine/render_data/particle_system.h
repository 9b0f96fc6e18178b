#pragma once
// A particle effect simulated on the CPU every frame: a burst when it starts playing, an optional
// steady emission for `duration` seconds (repeating when looping), each particle flying from
// the object's position along a cone around its forward axis, pulled down by gravity, and fading
// from a start colour and size to an end colour and size over its lifetime. The renderer draws
// Particles(); tests read them.

#include "engine/assets/colour.h"
#include "engine/core/random.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <vector>

namespace engine {

struct Particle {
    Vec3 position{0.0f};   ///< world units
    Vec3 velocity{0.0f};   ///< units per second
    float age = 0.0f;      ///< seconds since it was emitted
    float lifetime = 1.0f; ///< seconds it lives
    [[nodiscard]] float LifeFraction() const noexcept {
        return lifetime > 0.0f ? age / lifetime : 1.0f;
    }
};

class ParticleSystem : public Behaviour {
public:
    // --- authored: emission ---
    int burstCount = 20;       ///< particles emitted at once when playing starts (each loop)
    float emissionRate = 0.0f; ///< further particles per second while emitting
    float duration = 1.0f;     ///< seconds of emission per cycle
    bool loop = false;         ///< start a new cycle (and burst) after each duration
    bool playOnStart = true;   ///< play before the object's first frame (effect templates)
    int maxParticles = 1000;   ///< emission stops while this many are alive
    int seed = 0;              ///< 0: derived from the object, so copies differ but runs repeat

    // --- authored: each particle ---
    float lifetime = 1.0f;                  ///< seconds
    float lifetimeVariation = 0.0f;         ///< share of the lifetime taken off at random, 0..1
    float speed = 5.0f;                     ///< units per second at emission
    float speedVariation = 0.0f;            ///< share of the speed taken off at random, 0..1
    float spreadDegrees = 30.0f;            ///< half angle of the emission cone around forward
    float startSize = 0.2f, endSize = 0.0f; ///< units across
    Colour startColour, endColour{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 1.0f; ///< multiple of 9.81 units/s² downward

    // --- control ---
    /// Starts from the beginning (the burst included), also while playing.
    void Play();
    /// Stops emitting; the particles alive finish their lives unless `clear`.
    void Stop(bool clear = false);
    /// Emitting, or particles still alive.
    [[nodiscard]] bool IsPlaying() const noexcept { return emitting || !particles.empty(); }
    [[nodiscard]] bool IsEmitting() const noexcept { return emitting; }

    // --- state ---
    [[nodiscard]] const std::vector<Particle>& Particles() const noexcept { return particles; }
    [[nodiscard]] std::size_t AliveCount() const noexcept { return particles.size(); }
    [[nodiscard]] Colour ColourOf(const Particle& p) const noexcept;
    [[nodiscard]] float SizeOf(const Particle& p) const noexcept;
    /// Advances by `seconds` of game time (the frame step does this every frame).
    void Simulate(float seconds);

    // --- hooks ---
    void Fields(FieldVisitor& visitor) override;
    void StartStep() override;
    void FrameStep() override;
    void WhenDisabled() override;

private:
    void Emit(int count);

    std::vector<Particle> particles;
    Random random;
    bool seeded = false;
    bool emitting = false;
    float cycleTime = 0.0f;     // seconds into the current emission cycle
    float emissionCarry = 0.0f; // fractional particles owed by the steady emission
};

} // namespace engine
