// The shipped blast effect as the explosives leave it: a short bright burst of particles rising
// from the charge, with no solid surface, and nothing left to see once the particles have lived,
// although the object stays for the explosives' five seconds.
#include "engine/assets/content.h"
#include "engine/core/engine.h"
#include "engine/render_data/material.h"
#include "engine/render_data/mesh_renderer.h"
#include "engine/render_data/particle_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/content_types.h"
#include "game/weapons/tnt_grenade.h"
#include "tests/support/quiet_engine_config.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace game::testing {
namespace {

using tapstrike::testing_support::QuietEngineConfig;

constexpr float Dt = 1.0f / 60.0f;

/// What a player sees of the effect at one moment.
struct Look {
    int particles = 0;
    int brightParticles = 0; ///< near white-yellow and nearly opaque
    int aboveTheCharge = 0;  ///< more than half a unit above the charge's centre
    int belowTheFloor = 0;
    int solidSurfaces = 0; ///< drawn meshes with an opaque first material
};

Look LookAt(const engine::SceneObject& blast, const engine::Vec3& charge) {
    Look look;
    for (const engine::ParticleSystem* system :
         blast.FindBehavioursInChildren<engine::ParticleSystem>()) {
        if (!system->IsEnabled()) continue;
        for (const engine::Particle& p : system->Particles()) {
            if (system->SizeOf(p) <= 0.0f) continue;
            const engine::Colour c = system->ColourOf(p);
            ++look.particles;
            look.brightParticles += std::min({c.r, c.g}) > 0.8f && c.a > 0.7f ? 1 : 0;
            look.aboveTheCharge += p.position.y > charge.y + 0.5f ? 1 : 0;
            look.belowTheFloor += p.position.y < 0.0f ? 1 : 0;
        }
    }
    for (const engine::MeshRenderer* mesh :
         blast.FindBehavioursInChildren<engine::MeshRenderer>()) {
        if (!mesh->IsEnabled() || mesh->primitive == engine::PrimitiveShape::None) continue;
        const auto materials = mesh->Materials();
        const bool opaque =
            materials.empty() || !materials.front() || materials.front()->colour.a >= 0.999f;
        look.solidSurfaces += opaque ? 1 : 0;
    }
    return look;
}

TEST(ShippedBlastEffect, IsAShortBrightBurstRisingFromTheChargeThenNothing) {
    engine::Engine engine{QuietEngineConfig()};
    engine::Content& content = engine.Module<engine::Content>();
    content.Types() = AllContentTypes();
    ASSERT_EQ(engine::FormatErrors(content.Open(TAPSTRIKE_CONTENT_DIR)), "");

    // A charge resting on the floor (y 0) goes off, as the explosives leave their effect.
    const engine::Vec3 charge{3.0f, 0.4f, -2.0f};
    SpawnBlast(engine, engine::TemplateRef{"BlastEffect"}, charge);
    engine::SceneObject* found = engine.ActiveScene().FindObject("BlastEffect");
    ASSERT_NE(found, nullptr);
    const engine::Ref<engine::SceneObject> blast(*found);

    engine.RunFor(0.1, Dt);
    const Look burst = LookAt(*blast, charge);
    EXPECT_GE(burst.particles, 50);
    EXPECT_GE(burst.brightParticles, 1) << "a bright flash";
    EXPECT_EQ(burst.solidSurfaces, 0) << "nothing solid hides the particles or stays behind";

    engine.RunFor(0.15, Dt);
    const Look spread = LookAt(*blast, charge);
    EXPECT_GE(spread.aboveTheCharge, spread.particles / 2) << "the burst rises into view";
    EXPECT_EQ(spread.belowTheFloor, 0) << "none is lost under the floor while it flies";

    engine.RunFor(1.5, Dt);
    ASSERT_TRUE(blast.IsAlive()) << "the object lives its five seconds";
    const Look after = LookAt(*blast, charge);
    EXPECT_EQ(after.particles, 0) << "the burst is over";
    EXPECT_EQ(after.solidSurfaces, 0);

    engine.RunFor(TNTGrenade::BlastSeconds - 1.75 + 0.1, Dt);
    EXPECT_FALSE(blast.IsAlive());
}

} // namespace
} // namespace game::testing
