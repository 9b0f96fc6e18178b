#pragma once
// The version label: "#" and the version number, then " version".

#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/text_label.h"

namespace game {

class UIVersion final : public engine::Behaviour {
public:
    // --- authored ---
    float versionNumber = 0.0f;
    engine::Ref<engine::TextLabel> versionText;

    void StartStep() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
