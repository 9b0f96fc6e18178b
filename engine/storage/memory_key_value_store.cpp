// In-memory key-value store.
#include "engine/storage/memory_key_value_store.h"

#include <limits>

namespace engine {

// Keeps entries in an ordered map from key to RawValue, where the variant's active alternative is
// the value's kind. The typed readers answer only when that alternative matches, GetRaw copies out
// whatever is held, and the writers replace an old value together with its kind.
std::optional<std::string> MemoryKeyValueStore::GetText(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::nullopt;
}

// A stored 3000000000 exceeds the 32-bit maximum of 2147483647, so the caller gets defaultValue.
std::int32_t MemoryKeyValueStore::GetInteger(std::string_view key,
                                             std::int32_t defaultValue) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return defaultValue;
    const auto* number = std::get_if<std::int64_t>(&found->second);
    // As in the file: a wider integer reads as absent rather than wrapped.
    if (number == nullptr || *number < std::numeric_limits<std::int32_t>::min() ||
        *number > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*number);
}

std::optional<RawValue> MemoryKeyValueStore::GetRaw(std::string_view key) const {
    const auto found = entries.find(key);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

bool MemoryKeyValueStore::HasKey(std::string_view key) const {
    return entries.find(key) != entries.end();
}

bool MemoryKeyValueStore::SetText(std::string_view key, std::string_view value) {
    entries.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool MemoryKeyValueStore::SetInteger(std::string_view key, std::int32_t value) {
    // Widened because RawValue has no 32-bit alternative and GetInteger looks for std::int64_t.
    entries.insert_or_assign(std::string(key), std::int64_t{value});
    return true;
}

bool MemoryKeyValueStore::SetRaw(std::string_view key, const RawValue& value) {
    // May store kinds that neither typed reader returns, such as a double; HasKey still reports
    // them.
    entries.insert_or_assign(std::string(key), value);
    return true;
}

bool MemoryKeyValueStore::DeleteKey(std::string_view key) {
    // The map's transparent comparison lets find take the view directly, and erasing by iterator
    // avoids building a std::string.
    const auto found = entries.find(key);
    if (found != entries.end()) entries.erase(found);
    return true;
}

bool MemoryKeyValueStore::DeleteAll() {
    entries.clear();
    return true;
}

} // namespace engine
