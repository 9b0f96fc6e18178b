#pragma once
// A control that answers a tap: the pointer pressed and released inside its rectangle, with the
// button the topmost thing under the pointer both times. Listeners are added in code.

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Button : public Behaviour {
public:
    using Listener = std::function<void()>;

    // --- authored ---
    bool interactable = true; ///< false: the button catches taps but does nothing

    // --- listeners ---
    /// Adds a listener called on every click, after those added before it; returns its id.
    std::uint64_t AddClickListener(Listener listener);
    void RemoveClickListener(std::uint64_t id);
    void RemoveAllClickListeners() noexcept { listeners.clear(); }
    [[nodiscard]] std::size_t ListenerCount() const noexcept { return listeners.size(); }

    /// True when a click would be delivered now: active, enabled, interactable, and every
    /// canvas group above it interactable.
    [[nodiscard]] bool CanBeClicked() const;
    /// Calls the listeners, as a completed tap does (also used by the bot and tests).
    void Click();
    [[nodiscard]] int ClickCount() const noexcept { return clicks; }

    void Fields(FieldVisitor& visitor) override;

private:
    struct Entry {
        std::uint64_t id;
        Listener call;
    };
    std::vector<Entry> listeners;
    std::uint64_t nextId = 1;
    int clicks = 0;
};

} // namespace engine
