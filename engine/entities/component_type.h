// What the entity world knows about a component type: its index (a per-process number used to
// find the type's pool), its display name, whether it is a tag, and how to remap its entity links.
#pragma once

#include "engine/entities/entity.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

// --- entity remapping -------------------------------------------------------------------------

/// Maps entity links when entities are copied (template copies) or resolved (command-buffer
/// placeholders). A component type with entity fields declares
///     static void RemapEntities(MyComponent& value, const EntityRemapper& remap)
/// and calls `remap(value.SomeEntityField)` for each of them; links to entities outside the
/// mapped set are left unchanged.
class EntityRemapper {
public:
    using MapFunction = Entity (*)(const void* context, Entity entity);

    constexpr EntityRemapper(MapFunction mapFunction, const void* mapContext) noexcept
        : map(mapFunction), context(mapContext) {}

    /// Rewrites `link` in place to its mapped entity.
    void operator()(Entity& link) const { link = map(context, link); }
    /// The entity `entity` maps to (itself when it is not in the mapped set).
    [[nodiscard]] Entity Map(Entity entity) const { return map(context, entity); }

private:
    MapFunction map;     // plain function pointer: no allocation, cheap to pass
    const void* context; // the mapping table the function reads
};

/// A component type that declares entity fields to remap.
template <typename T>
concept HasEntityLinks = requires(T& value, const EntityRemapper& remap) {
    T::RemapEntities(value, remap);
};

/// A tag component: an empty struct. Tags take no storage per entity, only membership.
template <typename T> inline constexpr bool IsTagComponent = std::is_empty_v<T>;

/// What a component type must be: a plain, copyable value (copies of templates copy it).
template <typename T>
concept ComponentType = std::is_object_v<T> && !std::is_const_v<T> && !std::is_pointer_v<T> &&
                        std::is_copy_constructible_v<T> && std::is_move_assignable_v<T>;

// --- type index and name ----------------------------------------------------------------------

namespace entity_internal {

/// Hands out 0, 1, 2... on successive calls, thread-safe. This per-process counter is the one
/// piece of process-wide state of the entity layer: it only numbers C++ types (like typeid),
/// holds no world data, and every world keeps its own pools indexed by these numbers.
[[nodiscard]] std::uint32_t NextComponentTypeIndex() noexcept;

/// The readable name of a C++ type from its typeid (demangled where the compiler allows).
[[nodiscard]] std::string DemangledTypeName(const char* mangled);

} // namespace entity_internal

/// The per-process index of component type `T` (dense, small: pools are found by it in O(1)).
template <ComponentType T> [[nodiscard]] std::uint32_t ComponentTypeIndex() noexcept {
    static const std::uint32_t index = entity_internal::NextComponentTypeIndex();
    return index;
}

/// The default display name of `T` for messages: `T::ComponentName` when the type declares one
/// (`static constexpr const char* ComponentName = "ExplosionEvent";`), else its C++ name.
template <ComponentType T> [[nodiscard]] std::string DefaultComponentName() {
    if constexpr (requires { std::string(T::ComponentName); }) {
        return std::string(T::ComponentName);
    } else {
        return entity_internal::DemangledTypeName(typeid(T).name());
    }
}

} // namespace engine
