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
    /// The hit takes effect: the body falls with the death look and the level hears of it.
    void Die();
};

} // namespace game
