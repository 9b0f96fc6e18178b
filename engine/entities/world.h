// The entity world: entities, their components in sparse-set pools, queries, entity templates
// with linked groups, unique (one-per-world) components and the ordered group of systems.
//
// The engine/entities layer depends only on the engine core's assertions and the standard library.
// Everything runs on the main thread. Each World owns all of its state; many may exist in one
// process.
#pragma once

#include "engine/core/assert.h"
#include "engine/entities/builtin_components.h"
#include "engine/entities/component_pool.h"
#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"
#include "engine/entities/query.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class System;

/// A set of entities and their components, plus the systems that update them once per frame.
///
/// Structural changes (create, destroy, add, remove) are immediate. While a query runs, the
/// pools it reads are locked: adding to, removing from or destroying entities in them asserts;
/// record such changes in a CommandBuffer instead. Reading and writing component values during a
/// query is always fine, and so is touching components the query does not read.
class World {
public:
    World();
    ~World();
    World(const World&) = delete; // systems and pools point back at their world
    World& operator=(const World&) = delete;
    World(World&&) = delete;
    World& operator=(World&&) = delete;

    // --- entities ---------------------------------------------------------------------------

    /// A new entity without components.
    [[nodiscard]] Entity Create();
    /// Destroys `entity` and its components. Its handle, and every copy of it, reads as gone.
    void Destroy(Entity entity);
    /// Destroys `root` and every live entity its LinkedGroup lists (a whole template copy).
    void DestroyWithGroup(Entity root);
    /// Whether `entity` was created by this world and not destroyed since.
    [[nodiscard]] bool IsAlive(Entity entity) const noexcept {
        return entity.Index < slots.size() && slots[entity.Index].alive &&
               slots[entity.Index].generation == entity.Generation;
    }
    /// Number of live entities (templates included).
    [[nodiscard]] std::size_t AliveCount() const noexcept { return aliveCount; }
    /// Destroys every entity, templates and unique components included; drops every system's
    /// pending commands (they refer to the old entities). Systems stay. Old handles read as gone.
    void DestroyAll();

    // --- components -------------------------------------------------------------------------

    /// Gives component type `T` its display name in this world's messages (optional: by default
    /// `T::ComponentName` or the C++ type name). Registering again with another name asserts.
    template <ComponentType T> void Register(std::string name);

    /// Adds `value` as `entity`'s `T`; asserts when `entity` already has one (use Set).
    template <ComponentType T> T& Add(Entity entity, T value = T{});
    /// Writes `entity`'s `T`, adding it when missing.
    template <ComponentType T> T& Set(Entity entity, T value);
    /// `entity`'s `T` for reading and writing; asserts when it has none.
    template <ComponentType T> [[nodiscard]] T& Get(Entity entity);
    template <ComponentType T> [[nodiscard]] const T& Get(Entity entity) const;
    /// `entity`'s `T`, or null when it has none. Asserts when `entity` is not alive.
    template <ComponentType T> [[nodiscard]] T* TryGet(Entity entity);
    /// Whether `entity` has a `T`. Asserts when `entity` is not alive.
    template <ComponentType T> [[nodiscard]] bool Has(Entity entity) const;
    /// Removes `entity`'s `T`; returns whether it had one.
    template <ComponentType T> bool Remove(Entity entity);
    /// The display name of `T` in this world.
    template <ComponentType T> [[nodiscard]] std::string ComponentName() const;

    // --- queries ----------------------------------------------------------------------------

    /// Calls `fn(entity, components&...)` (or `fn(components&...)`) for every entity that has
    /// all of `Required` and none of `Excluded`, nor TemplateTag unless `Required` names it. The
    /// walk follows the smallest required pool's dense array; order is unspecified.
    template <typename... Required, typename... Excluded, typename Fn>
    void Each(Exclude<Excluded...> exclude, Fn&& fn);
    template <typename... Required, typename Fn> void Each(Fn&& fn) {
        Each<Required...>(Exclude<>{}, std::forward<Fn>(fn));
    }
    /// Number of entities the same query would visit.
    template <typename... Required, typename... Excluded>
    [[nodiscard]] std::size_t CountMatching(Exclude<Excluded...> = {}) const;
    /// Whether the same query would visit at least one entity (stops at the first).
    template <typename... Required, typename... Excluded>
    [[nodiscard]] bool AnyMatching(Exclude<Excluded...> = {}) const;
    /// A count that moves whenever an entity may have started or stopped matching the same
    /// query (a component of one of the types, or TemplateTag, added or removed); while it stays
    /// put, the query visits the same entities, so a caller can skip walking it again.
    template <typename... Required, typename... Excluded>
    [[nodiscard]] std::uint64_t MatchingChanges(Exclude<Excluded...> = {}) const;
    /// Number of non-template entities with a `T` (of templates when `T` is TemplateTag).
    template <ComponentType T> [[nodiscard]] std::size_t Count() const {
        return CountMatching<T>();
    }

    // --- unique components (exactly one entity carries the type) ----------------------------

    /// The one `T` in the world (templates not counted); asserts, naming `T` and the count
    /// found, unless exactly one entity has it.
    template <ComponentType T> [[nodiscard]] T& GetUnique();
    /// The entity that carries the one `T`; same failure as GetUnique.
    template <ComponentType T> [[nodiscard]] Entity GetUniqueEntity() const;
    /// Whether exactly one non-template entity has a `T`.
    template <ComponentType T> [[nodiscard]] bool HasUnique() const {
        return CountMatching<T>() == 1;
    }
    /// The one `T`, or null when there are none or several.
    template <ComponentType T> [[nodiscard]] T* TryGetUnique();

    // --- entity templates -------------------------------------------------------------------

    /// Copies the template `root`: with a LinkedGroup, every listed entity is copied (links
    /// between members remapped to the copies, links outside the group kept); without one, just
    /// `root`. The copies lose TemplateTag. Returns the copy of `root`.
    Entity CreateFromTemplate(Entity root);

    // --- systems ----------------------------------------------------------------------------

    /// Constructs `T(args...)` and appends it to the update order; its Created hook runs now.
    template <typename T, typename... Args> T& AddSystem(Args&&... args);
    /// As AddSystem, but placed just before `anchor` in the update order.
    template <typename T, typename... Args>
    T& AddSystemBefore(const System& anchor, Args&&... args);
    /// The first system of type `T`, or null.
    template <typename T> [[nodiscard]] T* FindSystem() const;
    [[nodiscard]] std::size_t SystemCount() const noexcept { return systems.size(); }

    /// Runs every system whose run condition holds, in order, each followed by the playback of
    /// its command buffer. The engine calls this once per frame.
    void Update(float frameSeconds);

private:
    struct Slot {
        std::uint32_t generation = 1; // the generation a new entity in this slot gets
        bool alive = false;
    };
    struct CopyMapEntry {
        std::uint32_t stamp = 0;      // copy operation that wrote this entry
        std::uint32_t generation = 0; // generation of the source entity
        Entity copy;                  // the source entity's copy
    };
    template <std::size_t N> using PoolArray = std::array<entity_internal::PoolBase*, N>;

    template <ComponentType T>
    [[nodiscard]] entity_internal::ComponentPool<T>* FindPool() const noexcept;
    template <ComponentType T> [[nodiscard]] entity_internal::ComponentPool<T>& PoolFor();
    // A pool's sparse array as seen by a query loop: entity index -> dense position.
    struct SparseView {
        const std::uint32_t* data = nullptr;
        std::size_t size = 0;
        SparseView() = default;
        explicit SparseView(std::span<const std::uint32_t> sparse)
            : data(sparse.data()), size(sparse.size()) {}
        [[nodiscard]] std::uint32_t Find(std::uint32_t index) const noexcept {
            return index < size ? data[index] : entity_internal::PoolBase::Absent;
        }
    };
    template <typename... Required, typename... Excluded, typename Visit>
    void Walk(Exclude<Excluded...>, Visit&& visit) const;
    template <std::size_t Driver, std::size_t N, typename Visit>
    static void WalkFrom(const PoolArray<N>& required, std::span<const SparseView> excluded,
                         Visit& visit);

    /// Asserts that `entity` is alive; `T` names the component type in the message.
    template <typename T = void> void CheckAlive(Entity entity, const char* operation) const {
        if (IsAlive(entity)) [[likely]]
            return;
        if constexpr (std::is_void_v<T>) {
            ReportNotAlive(entity, operation, {});
        } else {
            ReportNotAlive(entity, operation, ComponentName<T>());
        }
    }
    /// CheckAlive's failure path, out of line: composes the why and fails through AssertFailed.
    [[noreturn]] void ReportNotAlive(Entity entity, const char* operation,
                                     const std::string& typeName) const;
    void InsertSystem(std::size_t position, std::unique_ptr<System> system);
    [[nodiscard]] std::size_t IndexOfSystem(const System& system) const;
    [[nodiscard]] static Entity MapCopiedEntity(const void* world, Entity entity);

    std::vector<Slot> slots;                                       // one per entity index ever used
    std::vector<std::uint32_t> freeSlots;                          // reusable slot indices (LIFO)
    std::size_t aliveCount = 0;                                    // live entities
    std::vector<std::unique_ptr<entity_internal::PoolBase>> pools; // by ComponentTypeIndex
    std::vector<std::unique_ptr<System>> systems;                  // in update order
    bool updating = false;                        // inside Update: the system list is fixed
    std::vector<CopyMapEntry> copyMap;            // CreateFromTemplate: source index -> copy
    std::uint32_t copyStamp = 0;                  // current copy operation
    std::vector<Entity> copySources, copyTargets; // scratch of CreateFromTemplate
};

// ----------------------------------------------------------------------------------------------
// Template definitions
// ----------------------------------------------------------------------------------------------

template <ComponentType T> entity_internal::ComponentPool<T>* World::FindPool() const noexcept {
    const std::uint32_t index = ComponentTypeIndex<T>();
    if (index >= pools.size()) return nullptr;
    return static_cast<entity_internal::ComponentPool<T>*>(pools[index].get());
}

template <ComponentType T> entity_internal::ComponentPool<T>& World::PoolFor() {
    const std::uint32_t index = ComponentTypeIndex<T>();
    if (index >= pools.size()) pools.resize(index + 1);
    if (!pools[index]) {
        pools[index] =
            std::make_unique<entity_internal::ComponentPool<T>>(DefaultComponentName<T>());
    }
    return static_cast<entity_internal::ComponentPool<T>&>(*pools[index]);
}

template <ComponentType T> void World::Register(std::string name) {
    const bool known = FindPool<T>() != nullptr;
    auto& pool = PoolFor<T>();
    ENGINE_ASSERT(!known || pool.Name() == name || pool.Name() == DefaultComponentName<T>(),
                  "Register: component type {} is already registered; register each type once, "
                  "as '{}'",
                  pool.Name(), name);
    pool.Rename(std::move(name));
}

template <ComponentType T> std::string World::ComponentName() const {
    if (const auto* pool = FindPool<T>()) return pool->Name();
    return DefaultComponentName<T>();
}

template <ComponentType T> T& World::Add(Entity entity, T value) {
    auto& pool = PoolFor<T>();
    CheckAlive<T>(entity, "Add");
    ENGINE_ASSERT(!pool.Contains(entity.Index),
                  "Add<{}>: {} already has a {}; use Set to overwrite it", pool.Name(),
                  ToString(entity), pool.Name());
    pool.CheckUnlocked("Add", entity);
    return pool.Emplace(entity, std::move(value));
}

template <ComponentType T> T& World::Set(Entity entity, T value) {
    auto& pool = PoolFor<T>();
    CheckAlive<T>(entity, "Set");
    if (pool.Contains(entity.Index)) {
        T& stored = pool.At(entity.Index);
        stored = std::move(value);
        return stored;
    }
    pool.CheckUnlocked("Set (adding)", entity);
    return pool.Emplace(entity, std::move(value));
}

template <ComponentType T> T& World::Get(Entity entity) {
    T* value = TryGet<T>(entity);
    ENGINE_ASSERT(value != nullptr, "Get<{0}>: {1} has no {0}; check Has<{0}> first or use TryGet",
                  ComponentName<T>(), ToString(entity));
    return *value;
}

template <ComponentType T> const T& World::Get(Entity entity) const {
    return const_cast<World*>(this)->Get<T>(entity); // same lookup; the const overload only reads
}

template <ComponentType T> T* World::TryGet(Entity entity) {
    auto* pool = FindPool<T>();
    CheckAlive<T>(entity, "Get");
    if (pool == nullptr || !pool->Contains(entity.Index)) return nullptr;
    return &pool->At(entity.Index);
}

template <ComponentType T> bool World::Has(Entity entity) const {
    const auto* pool = FindPool<T>();
    CheckAlive<T>(entity, "Has");
    return pool != nullptr && pool->Contains(entity.Index);
}

template <ComponentType T> bool World::Remove(Entity entity) {
    auto* pool = FindPool<T>();
    CheckAlive<T>(entity, "Remove");
    if (pool == nullptr || !pool->Contains(entity.Index)) return false;
    pool->CheckUnlocked("Remove", entity);
    pool->Erase(entity.Index);
    return true;
}

// The core of every query: picks the smallest required pool, walks its dense entity array and
// calls visit(entity, positions) for each match, where positions[i] is the entity's dense
// position in the i-th required pool. No virtual calls and no hashing: membership is one array
// read per other pool, and the driving pool is fixed at compile time inside the loop.
template <std::size_t Driver, std::size_t N, typename Visit>
void World::WalkFrom(const PoolArray<N>& required, std::span<const SparseView> excluded,
                     Visit& visit) {
    std::array<SparseView, N> sparse;
    for (std::size_t i = 0; i < N; ++i)
        sparse[i] = SparseView(required[i]->Sparse());
    const std::span<const Entity> entities = required[Driver]->Entities();
    const std::size_t count = entities.size();
    const Entity* dense = entities.data();
    std::array<std::uint32_t, N> positions{};
    for (std::size_t n = 0; n < count; ++n) {
        const Entity entity = dense[n];
        bool matches = true;
        for (std::size_t i = 0; i < N; ++i) {
            if (i == Driver) {
                positions[i] = static_cast<std::uint32_t>(n);
                continue;
            }
            const std::uint32_t position = sparse[i].Find(entity.Index);
            if (position == entity_internal::PoolBase::Absent) {
                matches = false;
                break;
            }
            positions[i] = position;
        }
        for (std::size_t x = 0; matches && x < excluded.size(); ++x) {
            matches = excluded[x].Find(entity.Index) == entity_internal::PoolBase::Absent;
        }
        if (matches && !visit(entity, positions)) return;
    }
}

template <typename... Required, typename... Excluded, typename Visit>
void World::Walk(Exclude<Excluded...>, Visit&& visit) const {
    static_assert(sizeof...(Required) > 0, "a query needs at least one required component");
    constexpr std::size_t requiredCount = sizeof...(Required);
    constexpr bool wantsTemplates = (std::is_same_v<Required, TemplateTag> || ...);
    const PoolArray<requiredCount> required{FindPool<Required>()...};
    for (const auto* pool : required) {
        if (pool == nullptr) return; // a type nobody ever added: nothing matches
    }
    const PoolArray<sizeof...(Excluded) + 1> excludedPools{
        FindPool<Excluded>()..., wantsTemplates ? nullptr : FindPool<TemplateTag>()};
    std::array<SparseView, sizeof...(Excluded) + 1> excluded;
    std::size_t excludedCount = 0;
    for (const auto* pool : excludedPools) {
        if (pool != nullptr && pool->Size() != 0)
            excluded[excludedCount++] = SparseView(pool->Sparse());
    }

    std::size_t driver = 0;
    for (std::size_t i = 1; i < requiredCount; ++i) {
        if (required[i]->Size() < required[driver]->Size()) driver = i;
    }
    const std::span<const SparseView> excludedViews(excluded.data(), excludedCount);
    [&]<std::size_t... D>(std::index_sequence<D...>) {
        ((driver == D ? WalkFrom<D>(required, excludedViews, visit) : void()), ...);
    }
    (std::make_index_sequence<requiredCount>{});
}

template <typename... Required, typename... Excluded, typename Fn>
void World::Each(Exclude<Excluded...> exclude, Fn&& fn) {
    // Lock every pool the query reads so that a structural change to one asserts; excluded pools
    // are created now so that they can be locked too.
    const PoolArray<sizeof...(Required) + sizeof...(Excluded)> locked{&PoolFor<Required>()...,
                                                                      &PoolFor<Excluded>()...};
    struct LockGuard {
        const decltype(locked)& lockedPools;
        explicit LockGuard(const decltype(locked)& p) : lockedPools(p) {
            for (auto* pool : lockedPools)
                pool->Lock();
        }
        ~LockGuard() {
            for (auto* pool : lockedPools)
                pool->Unlock();
        }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;
    } guard(locked);

    // Value arrays cannot move during the walk: their pools are locked.
    const std::tuple<Required*...> values{PoolFor<Required>().Values()...};
    Walk<Required...>(exclude, [&](Entity entity, const auto& positions) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            // Tags share one value: their position is ignored.
            constexpr std::array<bool, sizeof...(Required)> isTag{IsTagComponent<Required>...};
            if constexpr (std::is_invocable_v<Fn&, Entity, Required&...>) {
                fn(entity, std::get<I>(values)[isTag[I] ? 0 : positions[I]]...);
            } else {
                static_assert(std::is_invocable_v<Fn&, Required&...>,
                              "Each: the callback takes (Entity, Required&...) or (Required&...)");
                fn(std::get<I>(values)[isTag[I] ? 0 : positions[I]]...);
            }
        }
        (std::index_sequence_for<Required...>{});
        return true;
    });
}

template <typename... Required, typename... Excluded>
std::size_t World::CountMatching(Exclude<Excluded...> exclude) const {
    std::size_t count = 0;
    Walk<Required...>(exclude, [&count](Entity, const auto&) {
        ++count;
        return true;
    });
    return count;
}

template <typename... Required, typename... Excluded>
bool World::AnyMatching(Exclude<Excluded...> exclude) const {
    bool any = false;
    Walk<Required...>(exclude, [&any](Entity, const auto&) {
        any = true;
        return false;
    });
    return any;
}

template <typename... Required, typename... Excluded>
std::uint64_t World::MatchingChanges(Exclude<Excluded...>) const {
    // Each pool's counts only grow, so their sum stays put only while every one of them does.
    const auto changes = [](const entity_internal::PoolBase* pool) -> std::uint64_t {
        return pool == nullptr ? 0 : pool->Insertions() + pool->Erasures();
    };
    constexpr bool namesTemplates = (std::is_same_v<Required, TemplateTag> || ...) ||
                                    (std::is_same_v<Excluded, TemplateTag> || ...);
    std::uint64_t total =
        (changes(FindPool<Required>()) + ... + 0) + (changes(FindPool<Excluded>()) + ... + 0);
    if (!namesTemplates) total += changes(FindPool<TemplateTag>());
    return total;
}

template <ComponentType T> Entity World::GetUniqueEntity() const {
    Entity found;
    std::size_t count = 0;
    Walk<T>(Exclude<>{}, [&](Entity entity, const auto&) {
        found = entity;
        ++count;
        return true;
    });
    ENGINE_ASSERT(count == 1,
                  "GetUnique<{0}>: expected exactly one entity with {0} (templates not counted), "
                  "found {1}; create it once per world (or use TryGetUnique)",
                  ComponentName<T>(), count);
    return found;
}

template <ComponentType T> T& World::GetUnique() {
    return FindPool<T>()->At(GetUniqueEntity<T>().Index);
}

template <ComponentType T> T* World::TryGetUnique() {
    Entity found;
    std::size_t count = 0;
    Walk<T>(Exclude<>{}, [&](Entity entity, const auto&) {
        found = entity;
        return ++count < 2;
    });
    return count == 1 ? &FindPool<T>()->At(found.Index) : nullptr;
}

template <typename T, typename... Args> T& World::AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *system;
    InsertSystem(systems.size(), std::move(system));
    return added;
}

template <typename T, typename... Args>
T& World::AddSystemBefore(const System& anchor, Args&&... args) {
    const std::size_t position = IndexOfSystem(anchor);
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *system;
    InsertSystem(position, std::move(system));
    return added;
}

template <typename T> T* World::FindSystem() const {
    for (const auto& system : systems) {
        if (auto* found = dynamic_cast<T*>(system.get())) return found;
    }
    return nullptr;
}

} // namespace engine
