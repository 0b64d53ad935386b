/*
 * Pins the exact text produced for floats, doubles, integers, booleans and tick counts. The plain
 * forms cut a number to its significant digits, while the number forms round to a count of
 * decimals, with or without thousands separators. Results are compared character for character, so
 * a changed digit, sign or exponent width fails.
 */
#include "engine/core/text_format.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// A value with more than seven digits before the point switches to an exponent: 1234567.8f rounds
// to 1234568 and stays plain, while 12345678.f becomes 1.234568E+07.
TEST(TextFormatTest, FloatUsesSevenSignificantDigitsShortest) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1.5f, "1.5"},
        {0.6666667f, "0.6666667"},
        {1.f / 3.f, "0.3333333"},
        {100.f, "100"},
        {1e-5f, "1E-05"},
        {1234567.8f, "1234568"},
        {12345678.f, "1.234568E+07"},
        {0.0001f, "0.0001"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {0.f, "0"},
        {-0.f, "0"},
        {1e20f, "1E+20"},
        {47.5f, "47.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToText(c.value), c.text) << c.text;
}

TEST(TextFormatTest, DoubleUsesFifteenSignificantDigits) {
    EXPECT_EQ(ToText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(ToText(0.1), "0.1");
    EXPECT_EQ(ToText(123456789012345.0), "123456789012345");
    // Sixteen digits before the point are one too many, so this takes the exponent form that the
    // fifteen-digit value above avoids.
    EXPECT_EQ(ToText(1e15), "1E+15");
    EXPECT_EQ(ToText(static_cast<double>(0.1f)), "0.100000001490116");
}

TEST(TextFormatTest, NumberFormsRoundHalvesAwayFromZero) {
    EXPECT_EQ(FormatNumber(1234567), "1,234,567");
    EXPECT_EQ(FormatNumber(-1234567), "-1,234,567");
    // The smallest int64 has no positive counterpart, so its digits cannot be had by negating it
    // in the same type.
    EXPECT_EQ(FormatNumber(int64_t{-9223372036854775807} - 1), "-9,223,372,036,854,775,808");
    EXPECT_EQ(FormatNumber(2.5), "3");
    EXPECT_EQ(FormatNumber(-2.5), "-3");
    EXPECT_EQ(FormatNumber(999.5f), "1,000");
    EXPECT_EQ(FormatNumber(0.4), "0");
    EXPECT_EQ(FormatNumber(-0.4), "0");
    EXPECT_EQ(FormatNumber(1234.5678, 2), "1,234.57");
    EXPECT_EQ(FormatNumber(123), "123");

    EXPECT_EQ(FormatFixed(2.5, 0), "3");
    // 1.25 is exact in binary, so this is a true half; rounding halves to even would give 1.2.
    EXPECT_EQ(FormatFixed(1.25, 1), "1.3");
    EXPECT_EQ(FormatFixed(3.14159, 2), "3.14");
    EXPECT_EQ(FormatFixed(0.125, 2), "0.13");
    EXPECT_EQ(FormatFixed(10.0, 1), "10.0");
    EXPECT_EQ(FormatFixed(9.96, 1), "10.0");
    EXPECT_EQ(FormatFixed(1234567.0, 0), "1234567");
    // A float is taken at its own 7 digits: 1.005f is 1.00499999523... but reads as 1.005.
    EXPECT_EQ(FormatFixed(1.005f, 2), "1.01");
    EXPECT_EQ(FormatFixed(0.05f, 0), "0");

    EXPECT_EQ(FormatOptionalDecimals(2.25), "2.3");
    EXPECT_EQ(FormatOptionalDecimals(2.0), "2");
    EXPECT_EQ(FormatOptionalDecimals(0.04), "0");
    EXPECT_EQ(FormatOptionalDecimals(12.05), "12.1");
    EXPECT_EQ(FormatOptionalDecimals(1.5f), "1.5");
    EXPECT_EQ(FormatOptionalDecimals(-0.96), "-1");
}

TEST(TextFormatTest, BooleansAndDates) {
    EXPECT_EQ(BoolToText(true), "True");
    EXPECT_EQ(BoolToText(false), "False");
    EXPECT_EQ(FormatTicksG(0), "01/01/0001 00:00:00");
    // A tick is 100 nanoseconds: 719162 days of 864000000000 ticks each make this value.
    EXPECT_EQ(FormatTicksG(621355968000000000), "01/01/1970 00:00:00");
    EXPECT_EQ(FormatTicksG(638448087090000000), "02/29/2024 13:05:09");
}

}  // namespace
