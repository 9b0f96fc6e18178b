#pragma once
// Non-owning references to scene objects and behaviours. A Ref reads as gone once its target has
// been destroyed (after the frame's destruction pass), which is not the same as an empty Ref that
// was never set. Dereferencing an empty or gone Ref is a programmer error and fails loudly.

#include "engine/core/assert.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class RefRegistry;

/// Slot index plus generation; a handle whose generation no longer matches is gone.
struct RefHandle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    [[nodiscard]] bool IsSet() const noexcept { return index != UINT32_MAX; }
    friend bool operator==(const RefHandle&, const RefHandle&) = default;
};

/// Base of everything a Ref can point at (scene objects and behaviours).
class RefTarget {
public:
    RefTarget() = default;
    RefTarget(const RefTarget&) = delete; // identity matters: a copy would be a different target
    RefTarget& operator=(const RefTarget&) = delete;
    virtual ~RefTarget() = default;

    /// Text used in messages about this target ("object 'Enemy (2)'").
    [[nodiscard]] virtual std::string Describe() const = 0;

    [[nodiscard]] RefHandle Handle() const noexcept { return refHandle; }
    [[nodiscard]] RefRegistry* Registry() const noexcept { return refRegistry; }

private:
    friend class RefRegistry;
    RefHandle refHandle;
    RefRegistry* refRegistry = nullptr;
};

/// Generation-checked table of live targets, owned by the Engine.
class RefRegistry {
public:
    RefRegistry() = default;
    RefRegistry(const RefRegistry&) = delete;
    RefRegistry& operator=(const RefRegistry&) = delete;

    void Register(RefTarget& target);
    /// Makes every Ref to `target` read as gone, remembering its description for messages.
    void Release(RefTarget& target);

    [[nodiscard]] RefTarget* Resolve(RefHandle handle) const noexcept {
        if (handle.index >= slots.size()) return nullptr;
        const Slot& slot = slots[handle.index];
        return slot.generation == handle.generation ? slot.target : nullptr;
    }
    /// Description of a released target, while its slot has not been reused.
    [[nodiscard]] std::string DescribeGone(RefHandle handle) const;
    [[nodiscard]] std::size_t LiveCount() const noexcept { return liveCount; }

private:
    struct Slot {
        RefTarget* target = nullptr;
        std::uint32_t generation = 1;
        std::string goneDescription; // what was here, for "used after destruction" messages
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::size_t liveCount = 0;
};

template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {} // NOLINT: an empty Ref converts from nullptr like a pointer
    Ref(T& target) : registry(target.Registry()), handle(target.Handle()) {} // NOLINT
    Ref(T* target) {                                                         // NOLINT
        if (target) *this = Ref(*target);
    }
    template <typename U>
    requires std::derived_from<U, T> Ref(const Ref<U>& other)
        : registry(other.RegistryPointer()), handle(other.HandleValue()) {} // NOLINT

    // --- state ---
    /// Never set (or set to nothing).
    [[nodiscard]] bool IsEmpty() const noexcept { return !handle.IsSet(); }
    /// Set, and its target is still there.
    [[nodiscard]] bool IsAlive() const noexcept { return Get() != nullptr; }
    /// Set, but its target has been destroyed.
    [[nodiscard]] bool IsGone() const noexcept { return handle.IsSet() && Get() == nullptr; }
    explicit operator bool() const noexcept { return IsAlive(); }

    // --- access ---
    /// The target, or nullptr when empty or gone.
    [[nodiscard]] T* Get() const noexcept {
        if (!registry || !handle.IsSet()) return nullptr;
        return static_cast<T*>(registry->Resolve(handle));
    }
    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }

    void Reset() noexcept { *this = Ref(); }

    [[nodiscard]] RefRegistry* RegistryPointer() const noexcept { return registry; }
    [[nodiscard]] RefHandle HandleValue() const noexcept { return handle; }

    template <typename U> friend bool operator==(const Ref& a, const Ref<U>& b) noexcept {
        return a.HandleValue() == b.HandleValue() && a.RegistryPointer() == b.RegistryPointer();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return !a.IsAlive(); }

private:
    T& Checked() const {
        T* target = Get();
        ENGINE_ASSERT(target != nullptr, "{}",
                      IsEmpty() ? std::string("an empty Ref was used; assign it in the content or "
                                              "test it with IsAlive() before use")
                                : "a Ref to " + registry->DescribeGone(handle) +
                                      " was used after it was destroyed; test it with IsAlive() "
                                      "before use");
        return *target;
    }

    RefRegistry* registry = nullptr;
    RefHandle handle;
};

/// Checked downcast of a Ref: empty when the target is not a T.
template <typename T, typename U> [[nodiscard]] Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

} // namespace engine
