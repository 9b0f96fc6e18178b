// The number forms of the on-screen texts.
#include "game/ui/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace game {
namespace {

// Pins the exact text of the number formatters with tables of values at the edges where the form
// changes. The general form goes over to an exponent between 9999999 and 10000000, and between
// 0.0001 and 0.00001; 12345678 is cut to seven digits, 1.234568E+07.
TEST(NumberFormat, GeneralFloatKeepsSevenDigitsAndUsesTheExponentFormAboveThem) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1250, "1250"},
        {550, "550"},
        {9999999, "9999999"},
        {10000000, "1E+07"},
        {12345678, "1.234568E+07"},
        {1.5, "1.5"},
        {0.456, "0.456"},
        {1.0 / 3.0, "0.3333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-3, "-3"},
        {-0.0, "0"},
        {0.1f, "0.1"}, // a float's shortest digits, not the double's expansion
        {3e38, "3E+38"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeneralFloat(c.value), c.text) << c.value;
}

TEST(NumberFormat, Fixed0RoundsHalvesAwayFromZeroAndIntegersAreDigits) {
    EXPECT_EQ(FormatFixed0(45.6), "46");
    EXPECT_EQ(FormatFixed0(0.456f * 100.0f), "46");
    // Halves go away from zero on both sides, unlike the frame counter's halves to even, which
    // would give 2 here.
    EXPECT_EQ(FormatFixed0(2.5), "3");
    EXPECT_EQ(FormatFixed0(-2.5), "-3");
    // A negative value that rounds to zero must lose its minus sign.
    EXPECT_EQ(FormatFixed0(-0.3), "0");
    EXPECT_EQ(FormatFixed0(100), "100");
    EXPECT_EQ(FormatInteger(-12), "-12");
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(2147483647), "2147483647");
}

} // namespace
} // namespace game
