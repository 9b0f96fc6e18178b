#pragma once
// A label showing the frame rate: frames counted over an interval of `frequency` seconds of
// frame time, divided by that nominal interval and rounded (halves to even).

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/text_label.h"

namespace game {

class FPSCounter final : public engine::Behaviour {
public:
    /// The interval used instead of an authored one that is not a positive number of seconds.
    static constexpr float DefaultFrequency = 0.5f;

    /// Authored: one measuring interval, seconds of frame time. Zero or less would make every
    /// frame an interval and the rate meaningless: it is reported to the error log and replaced
    /// by DefaultFrequency.
    float frequency = DefaultFrequency;

    // --- hooks ---
    void WhenCreated() override;
    void AfterFrameStep() override;
    void Fields(engine::FieldVisitor& v) override;

private:
    void ReplaceBadFrequency();

    engine::Ref<engine::TextLabel> textMesh; ///< the object's own label
    float timer = 0.0f;                      ///< frame time in this interval
    int frameCount = 0;                      ///< frames in this interval
};

} // namespace game
