// The entity handle of the entity world: a slot index plus the generation that slot had when the
// entity was created, so that a handle kept past its entity's destruction reads as gone.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace engine {

/// A handle to an entity of a `World`. Plain data: copy it, store it in components, compare it.
/// The null entity (the default value) is never alive. Generation 0 is never handed out to a
/// live entity; handles with generation 0 and a non-zero index are command-buffer placeholders.
/// A slot's generation grows by one per destruction; a slot that reaches the largest generation
/// is retired instead of wrapping, so a stale handle can never match a later entity.
struct Entity {
    std::uint32_t Index = 0;      ///< slot in the world's entity table
    std::uint32_t Generation = 0; ///< the slot's generation when this entity was created (>= 1)

    [[nodiscard]] constexpr bool IsNull() const noexcept { return Index == 0 && Generation == 0; }
    [[nodiscard]] constexpr bool IsPlaceholder() const noexcept {
        return Generation == 0 && Index != 0;
    }
    [[nodiscard]] friend constexpr bool operator==(Entity, Entity) noexcept = default;
};

/// The null entity: refers to nothing (an empty link in a component).
inline constexpr Entity NullEntity{};

/// "Entity(5:2)" (index:generation), "Entity(null)" or "Entity(placeholder 3)".
[[nodiscard]] std::string ToString(Entity entity);
std::ostream& operator<<(std::ostream& out, Entity entity);

} // namespace engine

template <> struct std::hash<engine::Entity> {
    [[nodiscard]] std::size_t operator()(engine::Entity entity) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{entity.Generation} << 32) | entity.Index);
    }
};
