#pragma once
// An effect template that shakes the screen when its copy appears (a blast). Look only: the
// shake is the view's and does not follow the vibration switch, which is the device's alone.

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

namespace game {

class ScreenShake final : public engine::Behaviour {
public:
    float strength = 0.6f; ///< share of the view's full shake, 0..1 (a kill is 0.3)

    void StartStep() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
