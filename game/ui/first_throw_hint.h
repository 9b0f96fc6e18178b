#pragma once
// The first-launch finger: until a player who has never won a level makes the first throw, a
// finger taps the head of the level's first enemy in play, following it as it walks. It only
// reads the level and the pointer; a run with or without it plays the same.

#include "engine/assets/field_visitor.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/rect_layout.h"

#include <optional>

namespace game {

class FirstThrowHint final : public engine::Behaviour {
public:
    // --- authored ---
    /// The finger and its ring, pinned by this behaviour to the target's screen point.
    engine::Ref<engine::RectLayout> hint;

    /// True once a throw has been made while the hint was on offer (it then stays away for
    /// the rest of the run).
    [[nodiscard]] bool Thrown() const noexcept { return thrown; }
    /// The world point the finger taps now: the head of the first living enemy of the level,
    /// wave by wave; none without a level or an enemy.
    [[nodiscard]] static std::optional<engine::Vec3> Target();

    void FrameStep() override;
    void WhenDisabled() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    /// No level has been won yet: the player is new to the game.
    [[nodiscard]] static bool FirstLaunch();
    void Show(bool shown);
    bool thrown = false;
};

} // namespace game
