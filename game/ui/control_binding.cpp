// A control's click calling a screen's named operation.
#include "game/ui/control_binding.h"

#include "engine/assets/content_check.h"
#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/button.h"

namespace game {

// Hooks the object's Button so that a click runs Invoke, which gathers the operations of the
// target's behaviours into one list and calls the bound name on it. CheckBuilt refuses content
// lacking the Button that WhenCreated asserts. Target and name are read at click time, so a change
// to either after creation takes effect on the next click.
void ControlBinding::WhenCreated() {
    auto* button = Object().FindBehaviour<engine::Button>();
    ENGINE_ASSERT(button != nullptr,
                  "{} binds '{}' but its object has no Button; add one to the control", Describe(),
                  operation);
    button->AddClickListener([this] { Invoke(); });
}

void ControlBinding::Invoke() {
    if (!target.IsAlive()) {
        GetLog().Error("{}: no target object is set; '{}' was not run", Describe(), operation);
        return;
    }
    engine::OperationList list;
    for (const auto& behaviour : target->Behaviours()) {
        if (auto* provider = dynamic_cast<engine::OperationProvider*>(behaviour.get()))
            provider->Operations(list);
    }
    // Zero means no gathered operation has this name, as with a misspelt "Nxet"; the click then
    // does nothing but log.
    if (list.Call(operation) == 0) {
        GetLog().Error("{}: nothing on {} offers the operation '{}'", Describe(),
                       target->Describe(), operation);
    }
}

void ControlBinding::Fields(engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("operation", operation);
}

void ControlBinding::CheckBuilt(engine::ContentCheck& check) const {
    if (Object().FindBehaviour<engine::Button>() == nullptr)
        check.Refuse("", "expected a Button on the same object: a ControlBinding is clicked "
                         "through its object's Button");
}

} // namespace game
