/*
 * Finds operations by comparing names in listing order, so entries sharing a name run one after
 * another.
 */
#include "engine/anim/operation_list.h"

#include <algorithm>

namespace engine {

int OperationList::Call(std::string_view name) const {
    int called = 0;
    for (const Entry& e : entries) {
        // Calling an empty std::function would throw, so such an entry is passed over and not
        // counted.
        if (e.name == name && e.call) {
            e.call();
            ++called;
        }
    }
    return called;
}

bool OperationList::Has(std::string_view name) const noexcept {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.name == name; });
}

} // namespace engine
