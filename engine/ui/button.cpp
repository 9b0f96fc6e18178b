/*
 * Keeps a button's click listeners in the order added and calls them on a click, which is first
 * reported to the UI module if the engine has one.
 */
#include "engine/ui/button.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_module.h"

#include <algorithm>

namespace engine {

std::uint64_t Button::AddClickListener(Listener listener) {
    ENGINE_ASSERT(listener != nullptr, "{}: AddClickListener was given an empty function",
                  Describe());
    listeners.push_back({nextId, std::move(listener)});
    return nextId++;
}

void Button::RemoveClickListener(std::uint64_t id) {
    std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
}

bool Button::CanBeClicked() const {
    return IsActiveAndEnabled() && interactable && GroupsInteractable(Object());
}

// Does not consult CanBeClicked: a caller that wants that condition tests it first.
void Button::Click() {
    ++clicks;
    if (const UiModule* ui = GetEngine().FindModule<UiModule>()) ui->ObserveClick(*this);
    // A listener may add or remove listeners, or hide the button: call the ones there now.
    const std::vector<Entry> calling = listeners;
    // Runs on the copy, so a listener removed by an earlier one is still called this time.
    for (const Entry& e : calling)
        e.call();
}

void Button::Fields(FieldVisitor& visitor) {
    visitor.Field("interactable", interactable);
}

} // namespace engine
