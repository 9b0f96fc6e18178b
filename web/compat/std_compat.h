// Included first in every file of the web build (-include): the C++20 library pieces that
// emscripten 3.1.6's libc++ 13 lacks and the project uses. Each is defined only when missing.
#pragma once

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif

#if !defined(__cpp_lib_ranges)
namespace std::ranges {
/// The one range algorithm the project uses: the first element equal to `value`.
inline constexpr struct {
    template <class Range, class T> constexpr auto operator()(Range&& range, const T& value) const {
        return std::find(std::begin(range), std::end(range), value);
    }
} find{};
} // namespace std::ranges
#endif
