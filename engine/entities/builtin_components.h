// Components the entity world itself understands: growable buffers, the template marker and the
// linked group that makes a multi-entity template copy as one.
#pragma once

#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

/// A buffer component: a growable list of `Element` per entity. Derive a named type from it so
/// that each kind of list is its own component type (`struct Waypoints : Buffer<Vec3> {};`).
/// Entity elements, and elements that declare RemapEntities, are remapped on template copies.
template <typename Element> struct Buffer {
    std::vector<Element> Items; ///< the list, in the order it was built

    [[nodiscard]] std::size_t Size() const noexcept { return Items.size(); }
    [[nodiscard]] bool IsEmpty() const noexcept { return Items.empty(); }
    [[nodiscard]] Element& operator[](std::size_t i) { return Items[i]; }
    [[nodiscard]] const Element& operator[](std::size_t i) const { return Items[i]; }
    void Append(const Element& element) { Items.push_back(element); }
    [[nodiscard]] auto begin() noexcept { return Items.begin(); }
    [[nodiscard]] auto end() noexcept { return Items.end(); }
    [[nodiscard]] auto begin() const noexcept { return Items.begin(); }
    [[nodiscard]] auto end() const noexcept { return Items.end(); }

    static void RemapEntities(Buffer& buffer, const EntityRemapper& remap) requires(
        std::is_same_v<Element, Entity> || HasEntityLinks<Element>) {
        for (Element& element : buffer.Items) {
            if constexpr (std::is_same_v<Element, Entity>) {
                remap(element);
            } else {
                Element::RemapEntities(element, remap);
            }
        }
    }
};

/// Marks an entity as (part of) an entity template. Every query skips entities with this tag
/// unless it names `TemplateTag` among its required components; copies made from a template
/// do not carry it.
struct TemplateTag {
    static constexpr const char* ComponentName = "TemplateTag";
};

/// On the root of a multi-entity template (or of a copy): every entity of the group, the root
/// included (as a rule first). Copying the root copies the whole group and remaps links between
/// its members; the copy's LinkedGroup lists the copies in the same order.
struct LinkedGroup : Buffer<Entity> {
    static constexpr const char* ComponentName = "LinkedGroup";
};

} // namespace engine
