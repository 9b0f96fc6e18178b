#pragma once
// Base of the game's screens: a screen is shown by activating its own scene object and hidden
// by deactivating it.

#include "engine/anim/operation_list.h"
#include "engine/scene/behaviour.h"

namespace game {

class Menu : public engine::Behaviour, public engine::OperationProvider {
public:
    /// Activates (open) or deactivates this screen's object.
    void OpenCloseMenu(bool open);

    /// Operations the screen's controls may call (see ControlBinding): every screen offers
    /// "CloseMenu"; screens add their own.
    void Operations(engine::OperationList& list) override;
};

} // namespace game
