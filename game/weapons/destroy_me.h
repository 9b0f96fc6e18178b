#pragma once
// The blast effect's behaviour: removes its object after a given time.

#include "engine/scene/behaviour.h"

namespace game {

class DestroyMe final : public engine::Behaviour {
public:
    /// Destroys the object `timer` seconds of game time from now.
    void DestroyThis(float timer);
};

} // namespace game
