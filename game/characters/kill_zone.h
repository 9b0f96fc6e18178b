#pragma once
// A trigger volume of the level that kills every living enemy whose main collider enters it.

#include "engine/scene/behaviour.h"

namespace game {

class KillZone final : public engine::Behaviour {
public:
    void WhenTriggerEntered(engine::Collider& other) override;
};

} // namespace game
