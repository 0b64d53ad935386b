// The mantissa-and-power number: construction, arithmetic across powers, comparisons,
// conversions, parsing and the short display.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "src/game/gameplay/scientific/scientific_float.h"

namespace crayon {
namespace {

using SF = ScientificFloat;

// Checks a number stored as a prefix times a power of ten, where a nonzero prefix is kept at a
// magnitude from 1 up to 10 and zero is stored as prefix 0 with power 0. Most results pass through
// this helper, which allows the prefix a small float error but wants the power exact, and prints
// the number on failure. The tests go from construction and conversion through arithmetic,
// saturation at the ends of the int power range and ordering, to parsing, rounding and display
// text. They work on plain values and need no application or set-up.
void ExpectSf(const SF& value, float prefix, int power) {
    EXPECT_NEAR(value.Prefix(), prefix, 1e-5f) << value.ToString();
    EXPECT_EQ(value.Power(), power) << value.ToString();
}

TEST(ScientificFloatConstruction, NormalisesThePrefix) {
    // Moving the decimal point is paid for in the power: 250 at power 0 becomes 2.5 at power 2,
    // and 0.01 at power 3 becomes 1 at power 1, both still worth the same.
    ExpectSf(SF(250, 0), 2.5f, 2);
    ExpectSf(SF(-250, 1), -2.5f, 3);
    ExpectSf(SF(0.01f, 3), 1, 1);
    // Zero drops whatever power it was given, so there is a single form of zero to compare
    // against.
    ExpectSf(SF(0, 7), 0, 0);
    ExpectSf(SF(999.99994f, 0), 9.9999994f, 2);  // never rejected for a hair of float error
    EXPECT_THROW(SF(0.5f, 0), std::invalid_argument);
    // EXPECT_THROW cannot look at the message, so the same construction is repeated to compare its
    // text. A missing throw is caught by the line above.
    try {
        SF(0.5f, 0);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Prefix of a scientific expression should be higher than 1!");
    }
    ExpectSf(SF::MaxValue(), 9.99999f, std::numeric_limits<int>::max());
    // MinValue is a positive number next to zero, with the lowest power. It is not the negative
    // counterpart of MaxValue.
    ExpectSf(SF::MinValue(), 9.99999f, std::numeric_limits<int>::min());
}

TEST(ScientificFloatConstruction, SettingAPropertyRaisesOnlyOnChange) {
    SF value(2, 3);
    int raised = 0;
    value.PropertyChanged.Add([&] { ++raised; });
    value.SetPrefix(2);
    value.SetPower(3);
    EXPECT_EQ(raised, 0);
    // Each setter raises for itself, so changing both the prefix and the power counts twice.
    value.SetPrefix(3);
    value.SetPower(4);
    EXPECT_EQ(raised, 2);
    SF copy = value;  // a copy has its own, empty subscriber list
    copy.SetPower(9);
    EXPECT_EQ(raised, 2);
}

TEST(ScientificFloatConversion, FromNumbersThroughTheExponentForm) {
    ExpectSf(SF(1500), 1.5f, 3);
    ExpectSf(SF(-0.002f), -2, -3);
    ExpectSf(SF(1234567.8), 1.234568f, 6);   // 7 significant digits
    ExpectSf(SF(9999999.5), 1, 7);           // rounding up carries into the power
    ExpectSf(SF(1234566.5f), 1.234567f, 6);  // an exact tie rounds away from zero
    ExpectSf(SF(uint64_t{18446744073709551615u}), 1.844674f, 19);
    // The smallest float, about 1.4E-45, becomes zero instead of getting a power of -45.
    ExpectSf(SF(std::numeric_limits<float>::denorm_min()), 0, 0);
    ExpectSf(SF(0.0), 0, 0);
    ExpectSf(SF(0), 0, 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(SF(2.5f, 3)), 2500.0);
    EXPECT_EQ(static_cast<int64_t>(SF(-2.5f, 1)), -25);
    // 1E+40 does not fit in 64 bits. The conversion clamps to the largest integer, because a plain
    // cast of such a floating-point value is undefined in C++.
    EXPECT_EQ(static_cast<int64_t>(SF(1, 40)), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SF(1.5f, 3).ToString(), "1.5E+3");
    EXPECT_EQ(SF(2, -4).ToString(), "2E-4");
    EXPECT_EQ(SF().ToString(), "0E+0");
}

TEST(ScientificFloatArithmetic, AcrossPowers) {
    ExpectSf(SF(2, 3) + SF(5, 2), 2.5f, 3);
    ExpectSf(SF(9, 2) + SF(2, 2), 1.1f, 3);  // carries into the next power
    ExpectSf(SF(1, 30) + SF(1, 0), 1, 30);   // 30 apart still adds (below float precision)
    ExpectSf(SF(1, 40) + SF(1, 0), 1, 40);   // the first operand unchanged
    ExpectSf(SF(1, 0) + SF(1, 40), 1, 40);
    // Cancelling out must give the one stored form of zero, prefix 0 and power 0.
    ExpectSf(SF(5, 0) + SF(-5, 0), 0, 0);
    ExpectSf(SF() + SF(3, -2), 3, -2);
    // 1000 - 100 = 900: the prefix falls to 0.9, so it is scaled back up and the power drops by
    // one.
    ExpectSf(SF(1, 3) - SF(1, 2), 9, 2);
    // When the subtracted number dominates, the result is that number with its sign turned, not
    // the number itself.
    ExpectSf(SF(1, 0) - SF(1, 40), -1, 40);
    ExpectSf(SF(1, 40) - SF(1, 0), 1, 40);
    ExpectSf(SF(-1, 40) + SF(1, 0), -1, 40);  // the dominant magnitude wins, sign kept
    ExpectSf(SF(4, 2) * SF(5, 3), 2, 6);
    ExpectSf(SF(-4, 2) * SF(5, -3), -2, 0);
    ExpectSf(SF(4, 2) * SF(), 0, 0);
    ExpectSf(SF(4, 2) / SF(2, 0), 2, 2);
    ExpectSf(SF(1, 0) / SF(3, 0), 3.333333f, -1);
    ExpectSf(SF() / SF(3, 0), 0, 0);
    // Dividing by zero throws, while zero divided by a nonzero number is simply zero.
    EXPECT_THROW(SF(1, 0) / SF(), std::domain_error);
    ExpectSf(SF(7, 0) % SF(3, 0), 1, 0);
    // 5000 / 2 = 2500, and 2500 * 2 leaves nothing. Taking just the leading 2 of 2.5E+3 would
    // subtract 4000 and leave 1000.
    ExpectSf(SF(5, 3) % SF(2, 0), 0, 0);  // the whole quotient, not only its first digit
    // A dividend smaller than the divisor has a whole quotient of 0 and comes back unchanged.
    ExpectSf(SF(2, 0) % SF(5, 0), 2, 0);
}

// A power past the 32-bit range is the largest value (of its sign) or, below it, zero: wrapping
// would make the largest numbers the smallest.
TEST(ScientificFloatArithmetic, PowersPastTheRangeSaturate) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        SF value;
        float prefix;
        int power;
    };
    // Each row leaves the range only once its prefix is normalised or its powers are combined. In
    // the product, 5 * 5 = 25 becomes 2.5 and needs kMax + 1; the quotient needs kMax - 1 + 3;
    // 0.01 at kMin needs kMin - 2.
    const Case cases[] = {
        {"product", SF(5, kMax) * SF(5, 0), 9.99999f, kMax},
        {"negative product", SF(-5, kMax) * SF(5, 0), -9.99999f, kMax},
        {"sum", SF(9, kMax) + SF(9, kMax), 9.99999f, kMax},
        {"quotient", SF(5, kMax - 1) / SF(2, -3), 9.99999f, kMax},
        {"construction", SF(250, kMax), 9.99999f, kMax},
        {"product below", SF(1, kMin) * SF(1, -1), 0, 0},
        {"quotient below", SF(1, kMin) / SF(1, 5), 0, 0},
        {"construction below", SF(0.01f, kMin), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSf(c.value, c.prefix, c.power);
    }
    EXPECT_TRUE(SF(1, kMin) * SF(1, -1) == SF::Zero());
    // The saturated prefix 9.99999 still ranks above 5 at the same power, so an overflowing
    // product does not compare below its own factor.
    EXPECT_TRUE(SF(5, kMax) * SF(5, 0) > SF(5, kMax));
}

TEST(ScientificFloatConversion, InfinityIsTheLargestValueAndNaNIsRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    ExpectSf(SF(inf), 9.99999f, std::numeric_limits<int>::max());
    ExpectSf(SF(-inf), -9.99999f, std::numeric_limits<int>::max());
    ExpectSf(SF(std::numeric_limits<double>::infinity()), 9.99999f, std::numeric_limits<int>::max());
    ExpectSf(SF(inf, 3), 9.99999f, std::numeric_limits<int>::max());
    ExpectSf(Extensions::Scientify(-inf), -9.99999f, std::numeric_limits<int>::max());
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto make : {+[] { return SF(std::numeric_limits<float>::quiet_NaN()); },
                      +[] { return SF(std::numeric_limits<double>::quiet_NaN()); },
                      +[] { return SF(std::numeric_limits<float>::quiet_NaN(), 2); }}) {
        try {
            make();
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // constructors are still tried.
            ADD_FAILURE() << "NaN was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "A scientific number cannot be made from NaN!");
        }
    }
}

TEST(ScientificFloatComparison, OrdersByValue) {
    struct Case {
        SF a, b;
        bool less;
    };
    // The rows cover the cases where comparing powers or prefixes alone misleads: 9E+2 is below
    // 1E+3 despite its larger prefix, -5E+3 is below 1 despite its larger power, and among
    // negatives the larger magnitude is the lesser. The equal pair must not count as less.
    const Case cases[] = {
        {SF(9, 2), SF(1, 3), true}, {SF(1, 3), SF(9, 2), false},   {SF(2, 3), SF(3, 3), true},
        {SF(), SF(5, -3), true},    {SF(-5, 3), SF(1, 0), true},   {SF(-5, 3), SF(-1, 0), true},
        {SF(-1, 0), SF(), true},    {SF(-2, 0), SF(-3, 0), false}, {SF(2, 3), SF(2, 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.a.ToString() << " < " << c.b.ToString();
        // The mirrored comparison must agree with the first on every row.
        EXPECT_EQ(c.b > c.a, c.less) << c.b.ToString() << " > " << c.a.ToString();
    }
    EXPECT_TRUE(SF(2, 3) == SF(2, 3));
    EXPECT_TRUE(SF(2, 3) != SF(2, 4));
    EXPECT_TRUE(SF() == SF(0.0));
    EXPECT_TRUE(SF(2, 3) <= SF(2, 3));
    EXPECT_TRUE(SF(2, 3) >= SF(1, 3));
    ExpectSf(SF::Max(SF(2, 3), SF(9, 2)), 2, 3);
    ExpectSf(SF::Min(SF(2, 3), SF(9, 2)), 9, 2);
}

TEST(ScientificFloatParsing, DigitsAndExponentText) {
    // For plain digits the power is one less than their count: eight digits give 7, and the four
    // of 1500 give 3. Empty or mixed text yields zero rather than an exception.
    ExpectSf(Extensions::ParseScientificFloat("12345678"), 1.23456f, 7);
    ExpectSf(Extensions::ParseScientificFloat("5"), 5, 0);
    ExpectSf(Extensions::ParseScientificFloat("1500"), 1.5f, 3);
    ExpectSf(Extensions::ParseScientificFloat("0"), 0, 0);
    ExpectSf(Extensions::ParseScientificFloat(""), 0, 0);
    ExpectSf(Extensions::ParseScientificFloat("12ab"), 0, 0);
    // This parser also takes an exponent, with either case of the letter, and falls back to zero
    // on text it cannot read.
    ExpectSf(Extensions::ParseScientificFloatString("1.5E3"), 1.5f, 3);
    ExpectSf(Extensions::ParseScientificFloatString("2e-4"), 2, -4);
    ExpectSf(Extensions::ParseScientificFloatString("250"), 2.5f, 2);
    ExpectSf(Extensions::ParseScientificFloatString("0e0"), 0, 0);
    ExpectSf(Extensions::ParseScientificFloatString("junk"), 0, 0);
    // A mantissa below 1 is normalised, not refused.
    ExpectSf(Extensions::ParseScientificFloatString("0.5e3"), 5, 2);
    ExpectSf(Extensions::ParseScientificFloatString("-0.5e1"), -5, 0);
    ExpectSf(Extensions::ParseScientificFloatString("0.05E3"), 5, 1);
    ExpectSf(Extensions::ParseScientificFloatString("0.25"), 2.5f, -1);
}

TEST(ScientificFloatExtensions, RoundFloorAndRandomRange) {
    SF value(1.2345f, 5);
    // Rounding changes its argument in place and returns a reference to that same object, so
    // callers who need the old value must copy it first.
    SF& same = Extensions::Round(value, 2);
    EXPECT_EQ(&same, &value);
    ExpectSf(value, 1.23f, 5);
    SF small(1.25f, 1);  // digits capped at |power|; halves go to even
    // The power is 1, so the three digits asked for become one. 1.25 is exactly halfway and goes
    // to the even 1.2, not 1.3.
    ExpectSf(Extensions::Round(small, 3), 1.2f, 1);
    SF floored(1.99f, 4);
    ExpectSf(Extensions::FloorToInt(floored, 1), 1.9f, 4);
    for (int i = 0; i < 20; ++i) {
        // The two fractions reach down and up from the base: 1000 less 10% is 900 and 1000 plus
        // 20% is 1200. The checks allow 0.01 more on each side for float error.
        SF r = Extensions::Random(SF(1, 3), 0.1f, 0.2f);
        EXPECT_GE(static_cast<double>(r), 899.99);
        EXPECT_LE(static_cast<double>(r), 1200.01);
    }
}

TEST(ScientificFloatDisplay, BeautifyTable) {
    struct Case {
        SF value;
        int places;
        const char* text;
    };
    // Below 10^3 the value is shown as a whole number whatever the places. From there the suffix
    // changes every three powers, and the remainder shifts the decimal point: 1.2345E+4 has one
    // power left over k, giving 12.345 and so 12.35k. Letter pairs begin with aa at 10^15; 25
    // suffixes later comes az, then ba. Trailing zeros are dropped, as in 1.5k.
    const Case cases[] = {
        {SF(), 2, "0"},
        {SF(9.5f, 1), 2, "95"},
        {SF(9.99f, 2), 2, "999"},
        {SF(1.2345f, 2), 2, "123"},  // plain value, no decimals
        {SF(1.5f, 0), 2, "2"},       // halves away from zero
        {SF(5, -1), 2, "1"},
        {SF(-1.2f, 2), 2, "-120"},
        {SF(1, 3), 2, "1k"},  // the first suffix at 10^3
        {SF(1.5f, 3), 2, "1.5k"},
        {SF(-1.5f, 3), 2, "-1.5k"},
        {SF(1.2345f, 4), 2, "12.35k"},
        {SF(1.2345f, 4), 0, "12k"},
        {SF(2.25f, 6), 2, "2.25m"},
        {SF(9.99f, 8), 2, "999m"},
        {SF(1, 9), 2, "1b"},
        {SF(1, 12), 2, "1t"},
        {SF(3, 15), 2, "3aa"},
        {SF(2.5f, 16), 2, "25aa"},
        {SF(1, 18), 2, "1ab"},
        {SF(1, 15 + 3 * 25), 2, "1az"},
        {SF(1, 15 + 3 * 26), 2, "1ba"},
        // Rounding to the places does not move the value into the next suffix.
        {SF(9.99999f, 5), 2, "1000k"},
        {SF(9.996f, 3), 2, "10k"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Extensions::Beautify(c.value, c.places), c.text) << c.value.ToString() << " with " << c.places;
    }
    EXPECT_EQ(Extensions::PresentationPostFix(2), "");
    EXPECT_EQ(Extensions::PresentationPostFix(-9), "");
    // The argument is a power of ten, not a suffix index: 5 falls in the group from 3 to 5 and so
    // gives k.
    EXPECT_EQ(Extensions::PresentationPostFix(5), "k");
}

}  // namespace
}  // namespace crayon
