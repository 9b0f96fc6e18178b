#pragma once
// A grenade riding on a weapon template: when its weapon touches something or arrives, it kills
// every enemy within `distance` units and throws their bodies away from the blast.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

#include <vector>

namespace engine {
class Engine;
}

namespace game {

class Character;

class TNTGrenade final : public engine::Behaviour {
public:
    engine::TemplateRef blowPrefab;             ///< the blast effect (a template with DestroyMe)
    std::vector<engine::Ref<Character>> humans; ///< not used by the grenade
    float distance = 10.0f;                     ///< blast radius, units

    /// Kills the enemies in the radius, leaves the blast effect and destroys the grenade's object.
    void Blow();

    void Fields(engine::FieldVisitor& v) override;

    /// Impulse, kg·units/s, pushing each body away from the blast.
    static constexpr float BlastImpulse = 1000.0f;
    /// Size of the blast effect copy and its lifetime, seconds.
    static constexpr float BlastScale = 5.0f;
    static constexpr float BlastSeconds = 5.0f;
};

/// Leaves a blast effect copy of `blowPrefab` at `position`, scaled up and removed after a while.
void SpawnBlast(engine::Engine& engine, const engine::TemplateRef& blowPrefab,
                const engine::Vec3& position);

} // namespace game
