#pragma once
// One point of the main menu's level bar.

#include "engine/assets/colour.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"
#include "engine/ui/image.h"

namespace game {

class LevelPointBar final : public engine::Behaviour {
public:
    engine::Ref<engine::Image> myImage; ///< authored: the point's picture

    /// Tints the point.
    void SetProgressParameter(const engine::Colour& col);

    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
