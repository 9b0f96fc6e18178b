// Deferred structural changes to an entity world: recorded during a query, applied afterwards in
// the order they were recorded.
#pragma once

#include "engine/entities/component_type.h"
#include "engine/entities/entity.h"
#include "engine/entities/world.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// A list of structural changes to apply to a World later (a system's buffer is applied right
/// after the system's step). Entities created through the buffer are placeholders until then:
/// use them in later commands of the same buffer (also inside component values, for types that
/// declare RemapEntities), never directly on a world.
class CommandBuffer {
public:
    CommandBuffer();
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete; // recorded values are owned by one buffer
    CommandBuffer& operator=(const CommandBuffer&) = delete;
    CommandBuffer(CommandBuffer&&) noexcept;
    CommandBuffer& operator=(CommandBuffer&&) noexcept;

    // --- recording ---
    /// Records the creation of an entity; returns its placeholder.
    [[nodiscard]] Entity Create();
    /// Records a copy of the template `root` (see World::CreateFromTemplate); returns the
    /// placeholder of the root's copy.
    [[nodiscard]] Entity CreateFromTemplate(Entity root);
    /// Records the destruction of `entity`.
    void Destroy(Entity entity);
    /// Records World::Add<T>(entity, value).
    template <ComponentType T> void Add(Entity entity, T value = T{}) {
        Record(Operation::Add, entity, ComponentTypeIndex<T>(),
               StoreFor<T>().Push(std::move(value)));
    }
    /// Records World::Set<T>(entity, value) (adds when missing).
    template <ComponentType T> void Set(Entity entity, T value) {
        Record(Operation::Set, entity, ComponentTypeIndex<T>(),
               StoreFor<T>().Push(std::move(value)));
    }
    /// Records World::Remove<T>(entity) (nothing happens when it has none by then).
    template <ComponentType T> void Remove(Entity entity) {
        StoreFor<T>();
        Record(Operation::Remove, entity, ComponentTypeIndex<T>(), 0);
    }

    // --- playback ---
    /// Applies every command to `world` in recorded order, then empties the buffer. A command
    /// on an entity that is gone by then asserts, naming the command.
    void ApplyTo(World& world);
    /// Drops every recorded command.
    void Clear() noexcept;
    [[nodiscard]] bool IsEmpty() const noexcept { return commands.empty(); }
    [[nodiscard]] std::size_t Size() const noexcept { return commands.size(); }

private:
    enum class Operation : std::uint8_t { Create, CreateFromTemplate, Destroy, Add, Set, Remove };
    struct Command {
        Operation operation;
        std::uint32_t type;    // component type index (Add, Set, Remove)
        Entity target;         // entity, placeholder or template root
        std::uint32_t payload; // value slot in the type's store (Add, Set); placeholder (Create*)
    };

    // Values recorded for one component type, applied through the typed World operations.
    struct ValueStoreBase {
        virtual ~ValueStoreBase() = default;
        virtual void Apply(World& world, Operation operation, Entity target, std::uint32_t slot,
                           const EntityRemapper& resolve) = 0;
        virtual void Clear() noexcept = 0;
    };
    template <ComponentType T> struct ValueStore final : ValueStoreBase {
        std::vector<T> values;
        std::uint32_t Push(T&& value) {
            values.push_back(std::move(value));
            return static_cast<std::uint32_t>(values.size() - 1);
        }
        void Apply(World& world, Operation operation, Entity target, std::uint32_t slot,
                   const EntityRemapper& resolve) override {
            if (operation == Operation::Remove) {
                world.Remove<T>(target);
                return;
            }
            T value = std::move(values[slot]);
            if constexpr (HasEntityLinks<T>) T::RemapEntities(value, resolve);
            if (operation == Operation::Add) {
                world.Add<T>(target, std::move(value));
            } else {
                world.Set<T>(target, std::move(value));
            }
        }
        void Clear() noexcept override { values.clear(); }
    };

    template <ComponentType T> ValueStore<T>& StoreFor() {
        const std::uint32_t index = ComponentTypeIndex<T>();
        if (index >= stores.size()) stores.resize(index + 1);
        if (!stores[index]) stores[index] = std::make_unique<ValueStore<T>>();
        return static_cast<ValueStore<T>&>(*stores[index]);
    }
    void Record(Operation operation, Entity target, std::uint32_t type, std::uint32_t payload);
    [[nodiscard]] static Entity Resolve(const void* resolvedTable, Entity entity);

    std::vector<Command> commands;                       // in recorded order
    std::vector<std::unique_ptr<ValueStoreBase>> stores; // by ComponentTypeIndex
    std::uint32_t placeholderCount = 0;                  // placeholders handed out (1-based)
    std::vector<Entity> resolved;                        // ApplyTo: placeholder -> entity
};

} // namespace engine
