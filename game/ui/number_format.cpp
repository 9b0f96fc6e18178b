// Number forms of the on-screen texts.
#include "game/ui/number_format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace game {
namespace {

/// NaN and the infinities as the texts show them; empty for finite values.
std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0.0 ? "-Infinity" : "Infinity";
    return {};
}

} // namespace

std::string FormatInteger(std::int64_t value) {
    return fmt::format("{}", value);
}

std::string FormatGeneralFloat(double value) {
    // Through float first: the texts show what a single-precision value holds (12345678 and
    // 12345679 both read 1.234568E+07).
    const float single = static_cast<float>(value);
    if (std::string special = NonFiniteText(single); !special.empty()) return special;
    if (single == 0.0f) return "0"; // also negative zero
    // %.7G is exactly this form: 7 significant digits, trailing zeros dropped, exponent form when
    // the exponent is below -4 or 7 and more, "E+07" with a sign and at least two digits.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(single));
    return buffer;
}

std::string FormatFixed0(double value) {
    if (std::string special = NonFiniteText(value); !special.empty()) return special;
    const double rounded = std::round(value); // halves away from zero
    if (rounded == 0.0) return "0";           // no "-0" for small negatives
    return fmt::format("{:.0f}", rounded);
}

} // namespace game
