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
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class BehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    /// What behaviours of a type need of the other objects of their file, which their own fields
    /// cannot show (a joint needs bodies on both sides): run once a file is built and all its
    /// fields read, with every behaviour of the type in file order; `refuse(i, expected)` makes
    /// a content error at behaviour i.
    using BuiltCheck =
        std::function<void(std::span<Behaviour* const> built,
                           const std::function<void(std::size_t, std::string)>& refuse)>;

    struct Entry {
        std::string name;      ///< the class name, as content files write it
        std::type_index type;  ///< the C++ type it makes
        Factory make;          ///< a fresh behaviour with its default field values
        BuiltCheck check = {}; ///< optional
    };

    /// Registers T (default-constructible) under `name`, its class name.
    template <typename T> void Register(std::string name) {
        static_assert(std::is_base_of_v<Behaviour, T>, "only Behaviour types are registered here");
        static_assert(std::is_default_constructible_v<T>,
                      "a behaviour made from content needs a default constructor");
        Add(Entry{std::move(name), typeid(T),
                  [] { return std::unique_ptr<Behaviour>(std::make_unique<T>()); }});
    }
    /// Registers T with a check of what it needs around it once its file is built.
    template <typename T> void Register(std::string name, BuiltCheck check) {
        Register<T>(name);
        entries.at(name).check = std::move(check);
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
