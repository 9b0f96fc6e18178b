// Storage of one component type in a world: a sparse set.
//
// Why sparse sets: adding and removing a component is O(1) and touches only that type's pool (no
// moving of an entity's other components between tables), the values of a type sit contiguously
// in one dense array that queries walk front to back, and the data structure is small enough to
// reason about. The cost is one indirection (entity index -> dense position) for every pool but
// the one a query is driven by; queries drive by the smallest pool to keep that cheap.
//
// Layout per pool: `sparse[entity index]` is the dense position or Absent; `dense[position]` is
// the entity; `values[position]` its value (tags keep no values). Removal swaps the last element
// into the hole, so dense order changes on removal only.
#pragma once

#include "engine/core/assert.h"
#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine::entity_internal {

/// The type-erased part of a pool: membership, structural operations the world does without
/// knowing the type (destroy, clear, copy of a template group), and the iteration lock.
class PoolBase {
public:
    static constexpr std::uint32_t Absent = std::numeric_limits<std::uint32_t>::max();

    PoolBase(std::string displayName, bool isTagType, bool linksEntities)
        : name(std::move(displayName)), isTag(isTagType), hasEntityLinks(linksEntities) {}
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete; // pools are owned by one world and never copied
    PoolBase& operator=(const PoolBase&) = delete;

    // --- membership ---
    [[nodiscard]] bool Contains(std::uint32_t index) const noexcept {
        return index < sparse.size() && sparse[index] != Absent;
    }
    /// Dense position of the entity with slot `index`; precondition: Contains(index).
    [[nodiscard]] std::uint32_t PositionOf(std::uint32_t index) const noexcept {
        return sparse[index];
    }
    [[nodiscard]] std::size_t Size() const noexcept { return dense.size(); }
    /// How many entities ever joined and left the pool: with both unchanged, its members are the
    /// same as when last read (a leaver's slot taken by a newcomer counts as both).
    [[nodiscard]] std::uint64_t Insertions() const noexcept { return insertions; }
    [[nodiscard]] std::uint64_t Erasures() const noexcept { return erasures; }
    [[nodiscard]] std::span<const Entity> Entities() const noexcept { return dense; }
    /// The sparse array as a raw view, for query loops (valid until the pool changes).
    [[nodiscard]] std::span<const std::uint32_t> Sparse() const noexcept { return sparse; }

    // --- description ---
    [[nodiscard]] const std::string& Name() const noexcept { return name; }
    void Rename(std::string newName) { name = std::move(newName); }
    [[nodiscard]] bool IsTag() const noexcept { return isTag; }
    [[nodiscard]] bool HasEntityLinks() const noexcept { return hasEntityLinks; }

    // --- iteration lock: structural changes to a pool being walked would invalidate the walk ---
    void Lock() noexcept { ++locks; }
    void Unlock() noexcept { --locks; }
    [[nodiscard]] bool IsLocked() const noexcept { return locks != 0; }
    void CheckUnlocked(const char* operation, Entity entity) const {
        ENGINE_ASSERT(locks == 0,
                      "{0} of component {1} on {2} while a query over {1} is running; record it "
                      "in a CommandBuffer (a system's Commands()) and let it apply after the "
                      "query",
                      operation, name, ToString(entity));
    }

    // --- type-erased structural operations ---
    /// Removes the entity with slot `index`; precondition: Contains(index).
    virtual void Erase(std::uint32_t index) = 0;
    /// Removes every entity.
    virtual void Clear() = 0;
    /// Gives `copies[i]` a copy of the value of `sources[i]` for every source in this pool, then
    /// remaps the copies' entity links with `remap`.
    virtual void CopyMembers(std::span<const Entity> sources, std::span<const Entity> copies,
                             const EntityRemapper& remap) = 0;

protected:
    /// Appends `entity` to the dense array; returns its position.
    std::uint32_t Insert(Entity entity) {
        if (entity.Index >= sparse.size()) {
            sparse.resize(std::max<std::size_t>(entity.Index + 1, sparse.size() * 2), Absent);
        }
        const auto position = static_cast<std::uint32_t>(dense.size());
        sparse[entity.Index] = position;
        dense.push_back(entity);
        ++insertions;
        return position;
    }
    /// Swap-removes the entity with slot `index`; returns (hole position, moved-from position).
    std::pair<std::uint32_t, std::uint32_t> EraseSlot(std::uint32_t index) noexcept {
        const std::uint32_t hole = sparse[index];
        const auto last = static_cast<std::uint32_t>(dense.size() - 1);
        const Entity moved = dense[last];
        dense[hole] = moved;
        sparse[moved.Index] = hole;
        sparse[index] = Absent;
        dense.pop_back();
        ++erasures;
        return {hole, last};
    }
    void ClearSlots() noexcept {
        for (const Entity entity : dense)
            sparse[entity.Index] = Absent;
        erasures += dense.size();
        dense.clear();
    }

private:
    std::vector<std::uint32_t> sparse; // entity index -> dense position (Absent when missing)
    std::vector<Entity> dense;         // entities of this pool, in dense order
    std::string name;                  // display name for messages
    std::uint64_t insertions = 0;      // entities ever added
    std::uint64_t erasures = 0;        // entities ever removed
    int locks = 0;                     // running queries over this pool
    bool isTag;
    bool hasEntityLinks;
};

/// The typed pool of component type `T`. Tags (empty types) keep no values: every member shares
/// one empty instance.
template <ComponentType T> class ComponentPool final : public PoolBase {
public:
    explicit ComponentPool(std::string displayName)
        : PoolBase(std::move(displayName), IsTagComponent<T>, engine::HasEntityLinks<T>) {}

    /// Adds `entity` with `value`; precondition: not present.
    T& Emplace(Entity entity, T&& value) {
        const std::uint32_t position = Insert(entity);
        if constexpr (IsTagComponent<T>) {
            (void)position;
            (void)value;
            return tag;
        } else {
            return values.emplace_back(std::move(value));
        }
    }

    /// The value of the entity with slot `index`; precondition: Contains(index).
    [[nodiscard]] T& At(std::uint32_t index) noexcept {
        if constexpr (IsTagComponent<T>) {
            (void)index;
            return tag;
        } else {
            return values[PositionOf(index)];
        }
    }
    /// The values in dense order (for tags: the one shared value, whatever the position).
    [[nodiscard]] T* Values() noexcept {
        if constexpr (IsTagComponent<T>) {
            return &tag;
        } else {
            return values.data();
        }
    }
    /// The value at dense position `position` (the order of Entities()).
    [[nodiscard]] T& AtPosition(std::uint32_t position) noexcept {
        if constexpr (IsTagComponent<T>) {
            (void)position;
            return tag;
        } else {
            return values[position];
        }
    }

    void Erase(std::uint32_t index) override {
        const auto [hole, last] = EraseSlot(index);
        if constexpr (!IsTagComponent<T>) {
            if (hole != last) values[hole] = std::move(values[last]);
            values.pop_back();
        }
    }

    void Clear() override {
        ClearSlots();
        if constexpr (!IsTagComponent<T>) values.clear();
    }

    void CopyMembers(std::span<const Entity> sources, std::span<const Entity> copies,
                     const EntityRemapper& remap) override {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!Contains(sources[i].Index)) continue;
            T copy = At(sources[i].Index); // copied first: emplacing may reallocate `values`
            if constexpr (engine::HasEntityLinks<T>) T::RemapEntities(copy, remap);
            Emplace(copies[i], std::move(copy));
        }
    }

private:
    struct NoValue {};
    using TagValue = std::conditional_t<IsTagComponent<T>, T, NoValue>;

    [[no_unique_address]] TagValue tag{}; // the shared value of a tag type (unused otherwise)
    std::vector<T> values;                // values in dense order (empty for tags)
};

} // namespace engine::entity_internal
