// A main-thread system of the entity world: code that runs once per world update over the
// entities its query matches, with its own command buffer for structural changes.
#pragma once

#include "engine/entities/command_buffer.h"
#include "engine/entities/query.h"
#include "engine/entities/world.h"

namespace engine {

/// Base of every system. Derive, override Step (and Created if needed), and add it with
/// `world.AddSystem<MySystem>(constructor args...)`; systems update in the order they were added.
///
/// A system runs on every update unless it declares a run condition with RunWhenMatching: then
/// it runs only on updates where at least one entity matches that query. The commands a system
/// records in Commands() are applied right after its Created hook and after each of its steps,
/// so the next system sees their effect.
class System {
public:
    System() = default;
    virtual ~System();
    System(const System&) = delete; // owned by exactly one world
    System& operator=(const System&) = delete;

    /// Whether the system would run on the next update (its run condition holds).
    [[nodiscard]] bool ShouldRun() const;

protected:
    // --- hooks ---
    /// Runs once, when the system joins its world (the world is reachable from here on).
    virtual void Created() {}
    /// Runs once per world update while the run condition holds; `deltaSeconds` is the frame's
    /// game time in seconds.
    virtual void Step(float deltaSeconds) = 0;

    // --- context ---
    /// The world this system belongs to; asserts when called before the system joined it
    /// (from the constructor: use Created).
    [[nodiscard]] World& GetWorld() const;
    /// This system's command buffer.
    [[nodiscard]] CommandBuffer& Commands() noexcept { return commands; }

    /// Runs the system only on updates where an entity has all `Required` and no `Excluded`
    /// (templates excluded, as in every query). Call from the constructor or Created.
    template <typename... Required, typename... Excluded>
    void RunWhenMatching(Exclude<Excluded...> = {}) {
        runCondition = [](const World& owner) {
            return owner.AnyMatching<Required...>(Exclude<Excluded...>{});
        };
        conditionChanges = [](const World& owner) {
            return owner.MatchingChanges<Required...>(Exclude<Excluded...>{});
        };
        knownIdle = false;
    }
    /// Runs the system on every update (the default).
    void RunAlways() noexcept {
        runCondition = nullptr;
        conditionChanges = nullptr;
        knownIdle = false;
    }

private:
    friend class World;

    World* world = nullptr;                       // the owning world (non-owning back link)
    CommandBuffer commands;                       // applied after each of this system's steps
    bool (*runCondition)(const World&) = nullptr; // null: runs on every update
    std::uint64_t (*conditionChanges)(const World&) = nullptr; // the condition's MatchingChanges
    // A condition found false stays false until its pools change: the next checks skip the walk
    // (which would visit every entity the exclusion turns away, each update).
    mutable bool knownIdle = false;
    mutable std::uint64_t idleSince = 0; // conditionChanges when it was found false
};

} // namespace engine
