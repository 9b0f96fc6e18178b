// The engine's key-value store module.
#include "engine/storage/storage.h"

#include "engine/storage/memory_key_value_store.h"

namespace engine {

// Keeps one store at a time, in memory at first; replacing it destroys the old one without copying
// its entries across.
Storage::Storage(Engine&) : store(std::make_unique<MemoryKeyValueStore>()) {}

void Storage::SetStore(std::unique_ptr<KeyValueStore> replacement) {
    ENGINE_ASSERT(replacement != nullptr, "Storage::SetStore needs a store");
    store = std::move(replacement);
}

} // namespace engine
