#pragma once
// On the player's animated model: the throw animation's event "IAmThrowingAnim" reaches the
// player's character through it.

#include "engine/anim/operation_list.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"

namespace game {

class Player;

class ThrowGun final : public engine::Behaviour, public engine::OperationProvider {
public:
    /// The throw animation's event: releases a throw still prepared (the tap has released it
    /// already, so this normally only writes the player's log line).
    void IAmThrowingAnim();

    void StartStep() override;
    void Operations(engine::OperationList& list) override;

private:
    engine::Ref<Player> player; ///< the first Player on this object or its parents
};

} // namespace game
