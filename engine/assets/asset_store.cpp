// Asset types and the store of assets by name.
#include "engine/assets/asset_store.h"

namespace engine {

// Name and C++ type must both be unique, so that either form of Find has a single possible answer.
void AssetTypeRegistry::Add(Entry entry) {
    ENGINE_ASSERT(!entry.name.empty(), "an asset type was registered without a name");
    ENGINE_ASSERT(entries.find(entry.name) == entries.end(),
                  "asset type '{}' was registered twice; register each type once", entry.name);
    ENGINE_ASSERT(Find(entry.type) == nullptr, "C++ type {} was registered as two asset types",
                  ShortTypeName(entry.type));
    // The key is copied first because `entry`, its name included, is moved into the map.
    std::string key = entry.name;
    entries.emplace(std::move(key), std::move(entry));
}

const AssetTypeRegistry::Entry* AssetTypeRegistry::Find(std::string_view name) const {
    const auto it = entries.find(name);
    return it == entries.end() ? nullptr : &it->second;
}

// The map is keyed by name, so a lookup by type walks the entries.
const AssetTypeRegistry::Entry* AssetTypeRegistry::Find(std::type_index type) const {
    for (const auto& [name, entry] : entries) {
        if (entry.type == type) return &entry;
    }
    return nullptr;
}

// Falls back to the short C++ type name, so unregistered types still get a readable name.
std::string AssetTypeRegistry::NameOf(std::type_index type) const {
    if (const Entry* entry = Find(type)) return entry->name;
    return ShortTypeName(type);
}

// The store keeps ownership; the caller gets a plain pointer, null for an unknown name.
StoredAssetBase* AssetStore::FindStored(std::string_view name) const {
    const auto it = assets.find(name);
    return it == assets.end() ? nullptr : it->second.get();
}

void AssetStore::Add(std::unique_ptr<StoredAssetBase> stored) {
    ENGINE_ASSERT(stored != nullptr, "AssetStore::Add was given no asset");
    ENGINE_ASSERT(assets.find(stored->Name()) == assets.end(),
                  "an asset named '{}' exists already; asset names are unique", stored->Name());
    // The name is copied out while `stored` still owns the asset; the next line moves it away.
    std::string key = stored->Name();
    assets.emplace(std::move(key), std::move(stored));
}

} // namespace engine
