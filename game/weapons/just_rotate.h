#pragma once
// Decoration: turns its object at a constant rate about the world axes.

#include "engine/assets/field_visitor.h"
#include "engine/math/math.h"
#include "engine/scene/behaviour.h"

namespace game {

class JustRotate final : public engine::Behaviour {
public:
    engine::Vec3 rotateEulers{0.0f}; ///< degrees per second per unit of speed, per world axis
    float speed = 5.0f;              ///< multiplies rotateEulers

    void FrameStep() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
