// Helpers of the field visitor: enumeration lookups and readable type names.
#include "engine/assets/field_visitor.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string ShortTypeName(const std::type_info& type) {
    return ShortTypeName(std::type_index(type));
}

std::string ShortTypeName(std::type_index type) {
    int status = 0;
    // With null buffer arguments __cxa_demangle allocates the result with malloc, so the
    // unique_ptr releases it with std::free. If demangling fails, the raw type.name() is used
    // instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    const auto template_start = full.find('<');
    // Searches backwards from the first '<' so that qualifiers inside template arguments are
    // ignored: "engine::Range<engine::Vec2>" gives "Range<engine::Vec2>". Without a '<' the start
    // is npos, and the whole name is searched.
    const auto colon = full.rfind("::", template_start);
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string_view EnumSlot::CurrentName() const {
    const std::int64_t current = Get();
    // When two entries share a value, the first one listed gives the name.
    for (std::size_t i = 0; i < Count(); ++i) {
        if (Entry(i).value == current) return Entry(i).name;
    }
    return {};
}

// Leaves `value` untouched when no entry matches.
bool EnumSlot::FindValue(std::string_view name, std::int64_t& value) const {
    for (std::size_t i = 0; i < Count(); ++i) {
        if (Entry(i).name == name) {
            value = Entry(i).value;
            return true;
        }
    }
    return false;
}

bool EnumSlot::HasValue(std::int64_t value) const {
    for (std::size_t i = 0; i < Count(); ++i) {
        if (Entry(i).value == value) return true;
    }
    return false;
}

std::string EnumSlot::ListNames() const {
    std::string list;
    const std::size_t count = Count();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) list += i + 1 == count ? " or " : ", ";
        list += Entry(i).name;
    }
    return list;
}

} // namespace engine
