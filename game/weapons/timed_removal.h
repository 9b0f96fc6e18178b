#pragma once
// Effect and emoji templates remove themselves: the object goes `seconds` of game time after
// its first frame. Nothing else removes the hit effects and emoji the game creates.

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

namespace game {

class TimedRemoval final : public engine::Behaviour {
public:
    float seconds =
        2.0f; ///< game seconds the object lives after its first frame; 0 or less: for good

    void StartStep() override;
    void Fields(engine::FieldVisitor& v) override;
};

} // namespace game
