// Slots of the reference table.
#include "engine/core/ref.h"

namespace engine {

void RefRegistry::Register(RefTarget& target) {
    ENGINE_ASSERT(!target.refHandle.IsSet(), "{} is already registered", target.Describe());
    std::uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.target = &target;
    slot.goneDescription.clear();
    target.refHandle = {index, slot.generation};
    target.refRegistry = this;
    ++liveCount;
}

void RefRegistry::Release(RefTarget& target) {
    const RefHandle h = target.refHandle;
    if (!h.IsSet() || Resolve(h) != &target) return;
    Slot& slot = slots[h.index];
    slot.goneDescription = target.Describe();
    slot.target = nullptr;
    // Generations only grow; a slot whose generation would wrap is retired instead of reused so
    // that an old Ref can never alias a new target.
    if (++slot.generation != 0) freeSlots.push_back(h.index);
    --liveCount;
}

std::string RefRegistry::DescribeGone(RefHandle handle) const {
    if (handle.index < slots.size() && slots[handle.index].generation == handle.generation + 1 &&
        !slots[handle.index].goneDescription.empty()) {
        return slots[handle.index].goneDescription;
    }
    return "a destroyed target";
}

} // namespace engine
