#pragma once
// The number forms of the on-screen texts: integers, the general float form (up to 7
// significant digits, exponent form for large and tiny values) and whole numbers rounded from a
// float ("fixed 0"). Every screen builds its texts from fixed pieces and these.

#include <cstdint>
#include <string>

namespace game {

/// Decimal digits with a leading minus sign when negative: -12, 0, 550.
[[nodiscard]] std::string FormatInteger(std::int64_t value);

/// The value as a single-precision float with up to 7 significant digits and no trailing zeros.
/// Plain digits while the decimal exponent is from -5 up to 6 (1250, 0.456, 0.0001); otherwise
/// the exponent form with a capital E, a sign and at least two digits (1.234568E+07, 1E-05).
/// Negative zero reads 0; NaN and infinities read NaN, Infinity and -Infinity.
[[nodiscard]] std::string FormatGeneralFloat(double value);

/// Rounded to the nearest whole number, halves away from zero, printed without decimals:
/// 45.6 reads 46, 2.5 reads 3, -0.3 reads 0.
[[nodiscard]] std::string FormatFixed0(double value);

} // namespace game
