#pragma once
// The behaviour types content files may name: each registers its class name and a factory once;
// its authored fields come from its Fields(FieldVisitor&).
//
//     content.Types().behaviours.Register<Enemy>("Enemy");

#include "engine/assets/field_visitor.h"
#include "engine/scene/behaviour.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;

    struct Entry {
        std::string name;     ///< the class name, as content files write it
        std::type_index type; ///< the C++ type it makes
        Factory make;         ///< a fresh behaviour with its default field values
    };

    /// Registers T (default-constructible) under `name`, its class name.
    template <typename T> void Register(std::string name) {
        static_assert(std::is_base_of_v<Behaviour, T>, "only Behaviour types are registered here");
        static_assert(std::is_default_constructible_v<T>,
                      "a behaviour made from content needs a default constructor");
        Add(Entry{std::move(name), typeid(T),
                  [] { return std::unique_ptr<Behaviour>(std::make_unique<T>()); }});
    }
    /// Registers a type with its own factory (for tests and types with constructor arguments).
    void Add(Entry entry);

    [[nodiscard]] const Entry* Find(std::string_view name) const;
    [[nodiscard]] const Entry* Find(std::type_index type) const;
    [[nodiscard]] std::size_t Count() const noexcept { return entries.size(); }

private:
    std::map<std::string, Entry, std::less<>> entries;
};

} // namespace engine
