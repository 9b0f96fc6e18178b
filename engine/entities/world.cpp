// Entity table, destruction, template copies and the system update of the entity world.
#include "engine/entities/world.h"

#include "engine/entities/system.h"

#include <algorithm>
#include <limits>

namespace engine {

// Keeps the entity table and runs the systems over it. An entity handle pairs a slot index with
// the slot's generation, and destruction advances the generation, so older handles stop matching.
// Components live in per-type pools keyed by slot index, which is why destruction must empty the
// pools before the slot is reused. Template copying creates the new entities first and then lets
// each pool copy its members, resolving links through a stamped map. An update applies each
// system's commands before the next system is considered.
World::World() = default;
// Defined here because the header only forward-declares System, and deleting through unique_ptr
// needs the complete type.
World::~World() = default;

// --- entities ---------------------------------------------------------------------------------

Entity World::Create() {
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        ENGINE_ASSERT(slots.size() < std::numeric_limits<std::uint32_t>::max(),
                      "Create: the world ran out of entity indices");
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.alive = true;
    ++aliveCount;
    // The generation was advanced when the slot was freed, so a reused index gives a new handle:
    // after index 3, generation 1 is destroyed, the slot comes back as index 3, generation 2.
    return Entity{index, slot.generation};
}

void World::ReportNotAlive(Entity entity, const char* operation,
                           const std::string& typeName) const {
    const char* why = entity.IsNull()          ? "it is the null entity"
                      : entity.IsPlaceholder() ? "it is a command-buffer placeholder; use it only "
                                                 "in later commands of the same buffer"
                                               : "it was destroyed, or belongs to another world";
    const std::string typed = typeName.empty() ? std::string() : "<" + typeName + ">";
    AssertFailed("IsAlive(entity)", __FILE__, __LINE__,
                 fmt::format("{}{}: {} is not alive ({}); check IsAlive before using a stored "
                             "entity",
                             operation, typed, ToString(entity), why));
}

void World::Destroy(Entity entity) {
    CheckAlive(entity, "Destroy");
    for (const auto& pool : pools) {
        // Pools are indexed by component type, so an entry stays null for a type this world has
        // not used yet.
        if (pool && pool->Contains(entity.Index)) {
            pool->CheckUnlocked("Destroy (removal)", entity);
            pool->Erase(entity.Index);
        }
    }
    Slot& slot = slots[entity.Index];
    slot.alive = false;
    --aliveCount;
    // A slot whose generation is exhausted is retired for good instead of wrapping to an old
    // generation: that is what guarantees a stale handle never aliases a new entity. At one
    // reuse per frame a slot lasts 2^32 frames, so retirement is a theoretical cost.
    if (slot.generation == std::numeric_limits<std::uint32_t>::max()) return;
    ++slot.generation;
    freeSlots.push_back(entity.Index);
}

void World::DestroyWithGroup(Entity root) {
    CheckAlive(root, "DestroyWithGroup");
    std::vector<Entity> members;
    // The list is copied because each Destroy may erase from the LinkedGroup pool that holds it.
    if (const auto* group = TryGet<LinkedGroup>(root)) members = group->Items;
    for (const Entity member : members) {
        // The IsAlive test skips members destroyed earlier, including one that is listed twice;
        // the root is left for last.
        if (member != root && IsAlive(member)) Destroy(member);
    }
    Destroy(root);
}

void World::DestroyAll() {
    // All locks are checked before the first pool is cleared, so a running query is reported while
    // the world is still intact.
    for (const auto& pool : pools) {
        if (pool) {
            ENGINE_ASSERT(!pool->IsLocked(),
                          "DestroyAll while a query over {} is running; call it between queries "
                          "(outside Each)",
                          pool->Name());
        }
    }
    for (const auto& pool : pools) {
        if (pool) pool->Clear();
    }
    for (std::uint32_t index = 0; index < slots.size(); ++index) {
        Slot& slot = slots[index];
        // A dead slot is already in the free list or retired; pushing it again would hand one
        // index to two entities.
        if (!slot.alive) continue;
        slot.alive = false;
        if (slot.generation == std::numeric_limits<std::uint32_t>::max()) continue; // retired
        ++slot.generation;
        freeSlots.push_back(index);
    }
    aliveCount = 0;
    for (const auto& system : systems)
        system->commands.Clear();
}

// --- entity templates -------------------------------------------------------------------------

Entity World::MapCopiedEntity(const void* world, Entity entity) {
    const auto& self = *static_cast<const World*>(world);
    if (entity.Index < self.copyMap.size()) {
        const CopyMapEntry& entry = self.copyMap[entity.Index];
        // Both tests matter: the stamp rejects entries from earlier copies, and the generation
        // rejects a stale link whose index now belongs to a group member.
        if (entry.stamp == self.copyStamp && entry.generation == entity.Generation) {
            return entry.copy;
        }
    }
    return entity; // outside the copied group (or stale): the link is kept as it is
}

Entity World::CreateFromTemplate(Entity root) {
    CheckAlive(root, "CreateFromTemplate");
    copySources.clear();
    if (const auto* group = TryGet<LinkedGroup>(root); group != nullptr && !group->IsEmpty()) {
        // Works on a copy of the list, since copying the LinkedGroup pool below adds to the
        // storage the original lives in.
        copySources = group->Items;
        if (std::find(copySources.begin(), copySources.end(), root) == copySources.end()) {
            copySources.insert(copySources.begin(), root); // a group always holds its root
        }
    } else {
        copySources.push_back(root);
    }
    for (const Entity member : copySources) {
        ENGINE_ASSERT(IsAlive(member),
                      "CreateFromTemplate: {} lists {} in its LinkedGroup but that entity is not "
                      "alive; keep every member of a template alive (or remove it from the group)",
                      ToString(root), ToString(member));
    }

    // Stamp the source -> copy map; a new stamp invalidates every older entry at once.
    if (++copyStamp == 0) {
        // Stamp 0 marks entries that were never written, so after a wrap the map is reset and
        // counting restarts at 1.
        std::fill(copyMap.begin(), copyMap.end(), CopyMapEntry{});
        copyStamp = 1;
    }
    // Sizing the map before creating the copies is enough: only sources are keys, and they already
    // exist. It also keeps the entry reference below valid, because Create grows the slots and not
    // this map.
    if (copyMap.size() < slots.size()) copyMap.resize(slots.size());
    copyTargets.clear();
    for (const Entity source : copySources) {
        CopyMapEntry& entry = copyMap[source.Index];
        // An entry that already carries the current stamp was written earlier in this loop, so the
        // source is a duplicate.
        ENGINE_ASSERT(entry.stamp != copyStamp,
                      "CreateFromTemplate: {} lists {} twice in its LinkedGroup; list each once",
                      ToString(root), ToString(source));
        // Targets stay parallel to sources: position i in one list is the copy of position i in
        // the other.
        copyTargets.push_back(Create());
        entry = CopyMapEntry{copyStamp, source.Generation, copyTargets.back()};
    }

    // Built only after every member has its copy, so links between members resolve whatever their
    // order in the group.
    const EntityRemapper remap(&World::MapCopiedEntity, this);
    auto* templatePool = FindPool<TemplateTag>();
    for (const auto& pool : pools) {
        // Skipping the TemplateTag pool is what makes the copies visible to ordinary queries.
        if (!pool || pool.get() == templatePool || pool->Size() == 0) continue;
        bool anyMember = false;
        for (const Entity source : copySources) {
            if (pool->Contains(source.Index)) {
                anyMember = true;
                break;
            }
        }
        if (!anyMember) continue;
        pool->CheckUnlocked("CreateFromTemplate (copy)", root);
        pool->CopyMembers(copySources, copyTargets, remap);
    }
    return MapCopiedEntity(this, root);
}

// --- systems ----------------------------------------------------------------------------------

void World::InsertSystem(std::size_t position, std::unique_ptr<System> system) {
    ENGINE_ASSERT(!updating, "AddSystem during World::Update; add systems between updates (a "
                             "system cannot add another from its step)");
    System& added = *system;
    // The back link must be set before Created runs, because that hook may call GetWorld. The
    // reference stays valid through the move, which transfers the pointer and not the system.
    added.world = this;
    systems.insert(systems.begin() + static_cast<std::ptrdiff_t>(position), std::move(system));
    added.Created();
    added.commands.ApplyTo(*this);
}

std::size_t World::IndexOfSystem(const System& system) const {
    const auto found = std::find_if(systems.begin(), systems.end(), [&](const auto& candidate) {
        return candidate.get() == &system;
    });
    ENGINE_ASSERT(found != systems.end(), "AddSystemBefore: the anchor system does not belong to "
                                          "this world; pass a system returned by this world's "
                                          "AddSystem");
    // Inserting at this index shifts the anchor back by one: with the anchor at 2, the new system
    // takes 2 and the anchor becomes 3.
    return static_cast<std::size_t>(found - systems.begin());
}

void World::Update(float frameSeconds) {
    ENGINE_ASSERT(!updating, "World::Update called from inside a system's step");
    // While this is set InsertSystem asserts, which keeps the vector walked below from
    // reallocating.
    updating = true;
    for (const auto& system : systems) {
        // Checked just before the step, so commands applied for an earlier system can enable a
        // later one in the same update. A skipped system's pending commands are not applied
        // either.
        if (!system->ShouldRun()) continue;
        system->Step(frameSeconds);
        system->commands.ApplyTo(*this);
    }
    updating = false;
}

} // namespace engine
