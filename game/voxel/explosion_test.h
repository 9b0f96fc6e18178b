// A diagnostic behaviour: every tap asks for an enemy explosion at a random spot within two
// units of the world origin, to look at the voxel burst without a level to play.
#pragma once

#include "engine/scene/behaviour.h"

#include <functional>

namespace game {

class ExplosionTest final : public engine::Behaviour {
public:
    /// Whether the primary pointer went down in this frame.
    using PointerWentDown = std::function<bool()>;

    /// Where taps come from instead of the engine's pointer input (the default, and again after
    /// an empty source is given).
    void SetPointerSource(PointerWentDown source) { pointerWentDown = std::move(source); }

    /// On a tap: one ExplosionEvent in the engine's entity world, IsCivilian false, Position
    /// ((u1 − 0.5) × 2, 0, (u2 − 0.5) × 2), RotationY in [0, 360], Scale 1, the randoms drawn in
    /// that order from the engine's general random source.
    void FrameStep() override;

private:
    [[nodiscard]] bool TappedThisFrame() const;

    PointerWentDown pointerWentDown; ///< empty: the engine's pointer input
};

} // namespace game
