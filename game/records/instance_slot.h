#pragma once
// The game's process-wide "the one instance" slots (GameCore::instance, Player::Current, the
// links below every manager...). A slot is taken when its object is created and released when it
// goes; it belongs to one engine at a time, so a second live engine that would take a taken slot
// stops with a message instead of silently stealing the first engine's manager.

#include "engine/core/assert.h"
#include "engine/core/engine.h"

#include <string_view>

namespace game {

template <typename T> class InstanceSlot {
public:
    /// `what` names the slot in messages ("GameCore::instance").
    explicit constexpr InstanceSlot(std::string_view what) noexcept : what(what) {}
    InstanceSlot(const InstanceSlot&) = delete; // a slot is a place, not a value
    InstanceSlot& operator=(const InstanceSlot&) = delete;

    // --- access ---
    /// The holder, or nullptr when the slot is free.
    [[nodiscard]] T* Get() const noexcept { return holder; }
    [[nodiscard]] T* operator->() const noexcept { return holder; }
    /// Reads like the plain pointer the slot replaces: `if (slot)`, `T* p = slot`.
    operator T*() const noexcept { return holder; } // NOLINT(google-explicit-constructor)

    // --- taking and releasing ---
    /// `owner` of `engine` takes the slot. A newer object of the same engine takes over (a level
    /// scene loaded while the last one goes); an object of another live engine is refused.
    void Take(T& owner, const engine::Engine& engine) {
        ENGINE_ASSERT(holder == nullptr || holderEngine == &engine,
                      "{} is held by an object of another live engine; the game's managers are "
                      "one per process: destroy the first engine before building a second game",
                      what);
        holder = &owner;
        holderEngine = &engine;
    }
    /// Frees the slot if `owner` holds it; a slot taken over since is left alone.
    void Release(const T& owner) noexcept {
        if (holder != &owner) return;
        holder = nullptr;
        holderEngine = nullptr;
    }

private:
    T* holder = nullptr;
    const engine::Engine* holderEngine = nullptr;
    std::string_view what;
};

} // namespace game
