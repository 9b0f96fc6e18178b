// A key-value store held in memory: the store of unit tests, with the same kind rules as the file.
#pragma once

#include "engine/storage/key_value_store.h"

#include <functional>
#include <map>
#include <variant>

namespace engine {

/// KeyValueStore kept in a map; nothing survives the object. Writes always succeed.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    // reading
    [[nodiscard]] std::optional<std::string> GetText(std::string_view key) const override;
    [[nodiscard]] std::int32_t GetInteger(std::string_view key,
                                          std::int32_t defaultValue) const override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    [[nodiscard]] std::optional<RawValue> GetRaw(std::string_view key) const override;

    // writing
    bool SetText(std::string_view key, std::string_view value) override;
    bool SetInteger(std::string_view key, std::int32_t value) override;
    bool SetRaw(std::string_view key, const RawValue& value) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

    /// Number of keys held.
    [[nodiscard]] std::size_t Size() const noexcept { return entries.size(); }

private:
    std::map<std::string, RawValue, std::less<>> entries;
};

} // namespace engine
