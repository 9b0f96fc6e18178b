// In-memory key-value store.
#include "engine/storage/memory_key_value_store.h"

namespace engine {

std::optional<std::string> MemoryKeyValueStore::GetText(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::nullopt;
}

std::int32_t MemoryKeyValueStore::GetInteger(std::string_view key,
                                             std::int32_t defaultValue) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return defaultValue;
    if (const auto* number = std::get_if<std::int32_t>(&found->second)) return *number;
    return defaultValue;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return entries.find(key) != entries.end();
}

bool MemoryKeyValueStore::SetText(std::string_view key, std::string_view value) {
    entries.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool MemoryKeyValueStore::SetInteger(std::string_view key, std::int32_t value) {
    entries.insert_or_assign(std::string(key), value);
    return true;
}

bool MemoryKeyValueStore::DeleteKey(std::string_view key) {
    const auto found = entries.find(key);
    if (found != entries.end()) entries.erase(found);
    return true;
}

bool MemoryKeyValueStore::DeleteAll() {
    entries.clear();
    return true;
}

} // namespace engine
