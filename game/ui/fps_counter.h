#pragma once
// A label showing the frame rate: frames counted over an interval of `frequency` seconds of
// frame time, divided by that nominal interval and rounded (halves to even).

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/text_label.h"

namespace game {

class FPSCounter final : public engine::Behaviour {
public:
    float frequency = 0.5f; ///< authored: one measuring interval, seconds of frame time (positive)

    // --- hooks ---
    void WhenCreated() override;
    void AfterFrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::TextLabel> textMesh; ///< the object's own label
    float timer = 0.0f;                      ///< frame time in this interval
    int frameCount = 0;                      ///< frames in this interval
};

} // namespace game
