#pragma once
// The civilian among the enemies of a wave: shows its fear once the player reaches the wave and
// its relief once the wave is cleared. A hit freezes the level and opens the second-chance
// window; without a rescue the hostage falls, takes the death look and the level is lost.

#include "engine/core/ref.h"
#include "game/characters/human.h"

namespace game {

class Hostage : public Human {
public:
    engine::Ref<engine::SceneObject> runOutPosition; ///< authored; nothing reads it
    /// While its wave is fought, the hostage paces between where it stands and this point,
    /// among the enemies; none: it stands still.
    engine::Ref<engine::SceneObject> paceTo;
    float paceSpeed = 1.5f; ///< units per second of that walk

    [[nodiscard]] bool IsHostage() const noexcept override { return true; }
    /// A fatal hit: freezes time and asks for the second chance. Nothing while the hostage is
    /// evacuated or once the level has ended.
    void GetDamageAndCheckAlive(float damage, engine::SceneObject* weaponObj, bool headshot,
                                const engine::Vec3& forceDirection) override;

    // --- hooks ---
    void StartStep() override;
    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    void FearAction();
    void FreeAction();
    /// One frame of the walk between home and `paceTo`; stops standing once the wave is freed.
    void Pace();

    engine::Vec3 home{0.0f}; ///< where it stood at the start step
    bool pacingOut = true;   ///< walking to `paceTo`, else back home
    bool pacing = false;     ///< walked this frame
    /// The hit takes effect: the body falls with the death look and the level hears of it.
    void Die();
};

} // namespace game
