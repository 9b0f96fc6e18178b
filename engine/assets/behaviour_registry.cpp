// The table of behaviour types by name.
#include "engine/assets/behaviour_registry.h"

namespace engine {

// Keeps the registered behaviour types by name and finds them by name or by C++ type; Add asserts
// a fresh, non-empty name and a factory before storing an entry.
void BehaviourRegistry::Add(Entry entry) {
    ENGINE_ASSERT(!entry.name.empty(), "a behaviour type was registered without a name");
    ENGINE_ASSERT(entries.find(entry.name) == entries.end(),
                  "behaviour type '{}' was registered twice; register each type once", entry.name);
    ENGINE_ASSERT(entry.make != nullptr, "behaviour type '{}' was registered without a factory",
                  entry.name);
    std::string key = entry.name;
    entries.emplace(std::move(key), std::move(entry));
}

const BehaviourRegistry::Entry* BehaviourRegistry::Find(std::string_view name) const {
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

// A linear scan, since the map is keyed by name; a type registered under two names gives the
// alphabetically first.
const BehaviourRegistry::Entry* BehaviourRegistry::Find(std::type_index type) const {
    for (const auto& [name, entry] : entries) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

} // namespace engine
