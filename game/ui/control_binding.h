#pragma once
// Binds a button of a screen to a named operation, so that layouts say which control calls
// what: on a click, `operation` runs on every behaviour of the `target` object that lists it
// (as an OperationProvider, the same way animation events find their operations).

#include "engine/anim/operation_list.h"
#include "engine/core/ref.h"
#include "engine/scene/behaviour.h"

#include <string>

namespace game {

class ControlBinding final : public engine::Behaviour {
public:
    // --- authored ---
    engine::Ref<engine::SceneObject> target; ///< the object whose behaviours list `operation`
    std::string operation;                   ///< e.g. "StartGame", "Next", "Sound"

    /// Runs the operation now (what a click does).
    void Invoke();

    // --- hooks ---
    void WhenCreated() override;
    void Fields(engine::FieldVisitor& v) override;
    /// Authored, it needs a Button on its object: the click comes through it.
    void CheckBuilt(engine::ContentCheck& check) const override;
};

} // namespace game
