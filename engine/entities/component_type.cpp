// Component type numbering and type names for messages.
#include "engine/entities/component_type.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace engine::entity_internal {

// Numbers component types from one atomic counter, so concurrent first uses still get distinct
// values, and turns typeid names into readable ones for messages.
std::uint32_t NextComponentTypeIndex() noexcept {
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::string DemangledTypeName(const char* mangled) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the std::free deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) return demangled.get();
#endif
    return mangled;
}

} // namespace engine::entity_internal
