#pragma once
// Shared assets by name: records (PlayerData, the world table, ...), curves, and any type another
// module registers (materials, sprites, sounds). An asset type registers its name once; its
// files (`<name>.asset.json`, {"type": "...", "fields": {...}}) are read with the same field
// descriptions as behaviours. The store owns every asset; references share it by name.

#include "engine/assets/content_error.h"
#include "engine/assets/field_visitor.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class AssetTypeRegistry {
public:
    /// Called after an asset's fields were read, for types that load more (a sprite's picture).
    template <typename T>
    using Finish = std::function<void(T& asset, const std::filesystem::path& contentDir,
                                      ContentError& where, ContentErrors& errors)>;

    struct Entry {
        std::string name;     ///< as asset files write it in "type"
        std::type_index type; ///< the C++ type of the value
        std::function<std::unique_ptr<StoredAssetBase>(std::string assetName)> make;
        std::function<void(StoredAssetBase&, FieldVisitor&)> fields;
        std::function<void(StoredAssetBase&, const std::filesystem::path&, ContentError&,
                           ContentErrors&)>
            finish;
    };

    /// Registers T (default-constructible, with Fields(FieldVisitor&)) under `name`. `finish`, when
    /// given, runs after the fields are read; it reports problems by appending copies of `where`
    /// (file and pointer filled in) with their message to `errors`.
    template <FieldRecord T> void Register(std::string name, Finish<T> finish = {}) {
        Entry entry{std::move(name),
                    typeid(T),
                    [](std::string assetName) {
                        return std::unique_ptr<StoredAssetBase>(
                            std::make_unique<StoredAsset<T>>(std::move(assetName)));
                    },
                    [](StoredAssetBase& stored, FieldVisitor& v) {
                        static_cast<StoredAsset<T>&>(stored).value.Fields(v);
                    },
                    {}};
        if (finish) {
            entry.finish = [finish = std::move(finish)](
                               StoredAssetBase& stored, const std::filesystem::path& dir,
                               ContentError& where, ContentErrors& errors) {
                finish(static_cast<StoredAsset<T>&>(stored).value, dir, where, errors);
            };
        }
        Add(std::move(entry));
    }
    void Add(Entry entry);

    [[nodiscard]] const Entry* Find(std::string_view name) const;
    [[nodiscard]] const Entry* Find(std::type_index type) const;
    /// The registered name of a C++ type, or its C++ name when it is not registered.
    [[nodiscard]] std::string NameOf(std::type_index type) const;

private:
    std::map<std::string, Entry, std::less<>> entries;
};

class AssetStore {
public:
    AssetStore() = default;
    AssetStore(const AssetStore&) = delete; // references point into it
    AssetStore& operator=(const AssetStore&) = delete;

    // --- lookups ---
    /// The asset `name` when it is a T; nullptr when absent or of another type.
    template <typename T> [[nodiscard]] T* Find(std::string_view name) const {
        StoredAssetBase* stored = FindStored(name);
        if (!stored || stored->Type() != std::type_index(typeid(T))) return nullptr;
        return &static_cast<StoredAsset<T>&>(*stored).value;
    }
    /// The asset `name`, which must exist and be a T.
    template <typename T> [[nodiscard]] T& Get(std::string_view name) const {
        T* found = Find<T>(name);
        ENGINE_ASSERT(
            found != nullptr, "no {} asset named '{}'{}; add content/assets/.../{}.asset.json",
            ShortTypeName(typeid(T)), name, FindStored(name) ? " (it has another type)" : "", name);
        return *found;
    }
    /// A reference to the asset `name` (empty when there is no such T).
    template <typename T> [[nodiscard]] AssetRef<T> Reference(std::string_view name) const {
        AssetRef<T> ref;
        if (T* found = Find<T>(name)) ref.Set(std::string(name), found);
        return ref;
    }
    [[nodiscard]] StoredAssetBase* FindStored(std::string_view name) const;
    [[nodiscard]] std::size_t Count() const noexcept { return assets.size(); }

    // --- adding ---
    /// A new asset made in code (tests, synthesised sounds); the name must be free.
    template <typename T> T& Add(std::string name) {
        auto stored = std::make_unique<StoredAsset<T>>(std::move(name));
        T& value = stored->value;
        Add(std::move(stored));
        return value;
    }
    void Add(std::unique_ptr<StoredAssetBase> stored);

private:
    std::map<std::string, std::unique_ptr<StoredAssetBase>, std::less<>> assets;
};

} // namespace engine
