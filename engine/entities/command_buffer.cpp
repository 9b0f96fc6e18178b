// Recording and in-order playback of deferred structural changes.
#include "engine/entities/command_buffer.h"

namespace engine {

CommandBuffer::CommandBuffer() = default;
CommandBuffer::~CommandBuffer() = default;
CommandBuffer::CommandBuffer(CommandBuffer&&) noexcept = default;
CommandBuffer& CommandBuffer::operator=(CommandBuffer&&) noexcept = default;

// Common entry for commands that act on an existing target. The asserts fire while recording, so a
// bad entity is reported at the call that passed it and not later during playback.
void CommandBuffer::Record(Operation operation, Entity target, std::uint32_t type,
                           std::uint32_t payload) {
    ENGINE_ASSERT(!target.IsNull(), "CommandBuffer: a command on the null entity; record commands "
                                    "for a real or placeholder entity");
    // Placeholder numbers run from 1 to placeholderCount: after two creations, index 3 is refused.
    ENGINE_ASSERT(!target.IsPlaceholder() || target.Index <= placeholderCount,
                  "CommandBuffer: {} was not created by this buffer; placeholders are valid only "
                  "in the buffer that made them, before it is applied",
                  ToString(target));
    commands.push_back(Command{operation, type, target, payload});
}

Entity CommandBuffer::Create() {
    const Entity placeholder{++placeholderCount, 0};
    commands.push_back(Command{Operation::Create, 0, placeholder, placeholder.Index});
    return placeholder;
}

Entity CommandBuffer::CreateFromTemplate(Entity root) {
    // Recorded before the new number is taken, so the check on root can't accept the placeholder
    // this call is about to hand out. The payload is filled in afterwards.
    Record(Operation::CreateFromTemplate, root, 0, 0);
    const Entity placeholder{++placeholderCount, 0};
    commands.back().payload = placeholder.Index;
    return placeholder;
}

void CommandBuffer::Destroy(Entity entity) {
    Record(Operation::Destroy, entity, 0, 0);
}

// Takes the table as a plain pointer so that ApplyTo can also hand this function to
// EntityRemapper, which resolves links inside component values. Real entities pass through
// unchanged.
Entity CommandBuffer::Resolve(const void* resolvedTable, Entity entity) {
    if (!entity.IsPlaceholder()) return entity;
    const auto& table = *static_cast<const std::vector<Entity>*>(resolvedTable);
    // An entry stays null until playback reaches its creation command, so order matters here.
    ENGINE_ASSERT(entity.Index < table.size() && !table[entity.Index].IsNull(),
                  "CommandBuffer: {} in a component value was not created earlier in this buffer",
                  ToString(entity));
    return table[entity.Index];
}

void CommandBuffer::ApplyTo(World& world) {
    // One extra entry because numbering starts at 1: three creations need four entries, and entry
    // 0 stays null.
    resolved.assign(placeholderCount + 1, NullEntity);
    const EntityRemapper resolve(&CommandBuffer::Resolve, &resolved);
    for (const Command& command : commands) {
        const Entity target = command.operation == Operation::Create
                                  ? NullEntity // its placeholder is what this command resolves
                                  : Resolve(&resolved, command.target);
        switch (command.operation) {
        case Operation::Create:
            resolved[command.payload] = world.Create();
            break;
        case Operation::CreateFromTemplate:
            resolved[command.payload] = world.CreateFromTemplate(target);
            break;
        case Operation::Destroy:
            world.Destroy(target);
            break;
        case Operation::Add:
        case Operation::Set:
        case Operation::Remove:
            // The store exists by now, because Add, Set and Remove each call StoreFor before
            // recording.
            stores[command.type]->Apply(world, command.operation, target, command.payload, resolve);
            break;
        }
    }
    Clear();
}

// Commands and values go together, since payloads are slots in the stores. The stores themselves
// stay for reuse. Numbering restarts at 1, so placeholders from before must not be used again.
void CommandBuffer::Clear() noexcept {
    commands.clear();
    for (const auto& store : stores) {
        if (store) store->Clear();
    }
    placeholderCount = 0;
}

} // namespace engine
