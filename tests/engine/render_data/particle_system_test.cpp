// Particle systems play, age out, stop, loop, and fly where they are told.
#include "engine/core/engine.h"
#include "engine/render_data/particle_system.h"
#include "engine/scene/scene_object.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

namespace engine {

using tapstrike::testing_support::QuietEngineConfig;
namespace {

constexpr float Dt = 1.0f / 60.0f;

class Particles : public ::testing::Test {
protected:
    // Runs after the members below are set up in their order: engine, effect, system. With
    // playOnStart off, nothing is emitted until a test calls Play().
    Particles() {
        system.playOnStart = false;
        system.burstCount = 30;
        system.lifetime = 0.5f;
        system.duration = 0.2f; // a burst: playing ends with the last particle
        system.gravity = 0.0f;
    }
    Engine engine{QuietEngineConfig()};
    SceneObject& effect = engine.CreateObject("HitEffect");
    ParticleSystem& system = effect.AddBehaviour<ParticleSystem>();
};

TEST_F(Particles, AliveAfterPlayAndNoneAfterTheirLifetime) {
    engine.Frame(Dt);
    EXPECT_FALSE(system.IsPlaying());
    system.Play();
    engine.Frame(Dt);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.AliveCount(), 30u);
    // Together with the frame above this is about 0.417 s, still inside the 0.5 s lifetime; the
    // next 0.15 s take it to about 0.567 s, past it.
    engine.RunFor(0.4);
    EXPECT_EQ(system.AliveCount(), 30u);
    engine.RunFor(0.15);
    EXPECT_EQ(system.AliveCount(), 0u);
    EXPECT_FALSE(system.IsPlaying());
}

TEST_F(Particles, PlayOnStartLoopAndStop) {
    // Has to be set before the first frame runs, as this test relies on it instead of calling
    // Play().
    system.playOnStart = true;
    system.loop = true;
    system.duration = 0.3f;
    system.burstCount = 5;
    system.emissionRate = 60.0f; // one a frame
    engine.RunFor(2.0);
    EXPECT_TRUE(system.IsEmitting()) << "a looping system keeps emitting";
    // 60 particles a second living 0.5 s give about 30 from the rate alone; bursts of 5 come on
    // top, hence the bounds of 30 and 60.
    const std::size_t alive = system.AliveCount();
    EXPECT_GT(alive, 30u);
    EXPECT_LT(alive, 60u);
    system.Stop();
    EXPECT_TRUE(system.IsPlaying()) << "stopped emitting; the particles live on";
    // A little longer than one lifetime, so even the particle emitted last has aged out.
    engine.RunFor(0.55);
    EXPECT_FALSE(system.IsPlaying());
    system.Play();
    // Passing true removes the living particles at once instead of letting them age.
    system.Stop(true);
    EXPECT_EQ(system.AliveCount(), 0u);
    system.Play();
    effect.SetActive(false);
    EXPECT_FALSE(system.IsPlaying()) << "a hidden effect is cleared";
}

TEST_F(Particles, FlyAlongTheConeFallAndFade) {
    effect.SetPosition({1, 2, 3});
    effect.SetEulerAngles({0, 90, 0}); // forward is now +x
    system.spreadDegrees = 20.0f;
    system.speed = 4.0f;
    system.startColour = {1, 0, 0, 1};
    system.endColour = {0, 0, 1, 0};
    system.Play();
    // Play() emits the burst at once, without a frame, so the particles are still at the emitter
    // with their starting velocity.
    for (const Particle& p : system.Particles()) {
        EXPECT_EQ(p.position, Vec3(1, 2, 3));
        EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4);
        EXPECT_LE(AngleBetween(p.velocity, Vec3(1, 0, 0)), 20.0f + 1e-3f);
    }
    // Half of the 0.5 s lifetime, so red has gone from 1 to 0.5 and so has alpha.
    system.Simulate(0.25f);
    const Particle& p = system.Particles().front();
    const Colour c = system.ColourOf(p);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(system.SizeOf(p), 0.1f);

    system.gravity = 1.0f;
    const float before = system.Particles().front().velocity.y;
    system.Simulate(0.1f);
    // Gravity is a factor on 9.81: over 0.1 s it takes 0.981 off the upward speed. At 0.35 s the
    // particles are still alive, so front() is there to compare.
    EXPECT_NEAR(system.Particles().front().velocity.y, before - 0.981f, 1e-4);
}

TEST_F(Particles, TheSameSeedRepeatsAndMaxParticlesCaps) {
    system.seed = 7;
    system.maxParticles = 10;
    system.Play();
    // The burst of 30 is cut to maxParticles.
    EXPECT_EQ(system.AliveCount(), 10u);
    const Vec3 first = system.Particles().front().velocity;
    ParticleSystem& twin = engine.CreateObject("Twin").AddBehaviour<ParticleSystem>();
    twin.seed = 7;
    twin.Play();
    // Spread and speed are at their defaults on both systems, so equal seeds give equal first
    // velocities, whatever the cap.
    EXPECT_EQ(twin.Particles().front().velocity, first);
}

} // namespace
} // namespace engine
