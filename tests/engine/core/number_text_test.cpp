/*
 * Holds the portable number formatter and parser to std::to_chars and std::from_chars, for float
 * and double alike. A table of known values fixes the notation, then random bit patterns, powers
 * of two and everyday amounts are compared with the library's own text. The parser must accept and
 * refuse the same whole texts as the library, and must read formatted doubles back unchanged. The
 * random generators have fixed seeds, so a failure repeats on the next run.
 */
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace engine {
namespace {

template <class T>
std::string StdShortest(T value) {
    // Without a format or precision to_chars writes the shortest text that reads back as the same
    // value, at most 24 characters for a double. It adds no terminating zero, so the string is
    // built from the end pointer.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The portable forms are what the web build uses; here they are held to the standard library's
// texts, which ShortestText and ParseWholeNumber are on this platform.
TEST(NumberText, ShortestTextOfKnownValues) {
    struct Case {
        double value;
        const char* text;
    };
    // The shorter notation wins and a tie goes to the plain one. 0.0001 takes six characters
    // against five for 1e-04, so it is written with an exponent; 0.00015 and 1.5e-04 both take
    // seven, so it stays plain.
    const Case cases[] = {
        {0.0, "0"},          {-0.0, "-0"},
        {0.1, "0.1"},        {1.0, "1"},
        {100.0, "100"},      {123456.0, "123456"},
        {1e15, "1e+15"},     {1e20, "1e+20"},
        {1.5e-7, "1.5e-07"}, {1e-5, "1e-05"},
        {0.0001, "1e-04"},   {0.00015, "0.00015"},
        {-2.5, "-2.5"},      {1e100, "1e+100"},
        {5e-324, "5e-324"},  {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.3, "0.3"},        {1.0 / 3, "0.3333333333333333"},
    };
    for (const Case& c : cases) EXPECT_EQ(PortableShortestText(c.value), c.text) << c.text;
    // The float must be formatted at its own width; widened to double it would read
    // 0.10000000149011612.
    EXPECT_EQ(PortableShortestText(0.1f), "0.1");
    EXPECT_EQ(PortableShortestText(16777216.0f), "16777216");
    // A whole number in plain notation keeps every digit of its value.
    EXPECT_EQ(PortableShortestText(6367626240.0f), "6367626240");
    // Sixteen digits would identify this value, but padding them with a zero would end in 970
    // instead of the true 968.
    EXPECT_EQ(PortableShortestText(36028797018963968.0), "36028797018963968");
    EXPECT_EQ(PortableShortestText(3.4028235e38f), "3.4028235e+38");
    EXPECT_EQ(PortableShortestText(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(PortableShortestText(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(PortableShortestText(std::numeric_limits<double>::quiet_NaN()), "nan");
    for (const Case& c : cases) EXPECT_EQ(ShortestText(c.value), c.text) << c.text;
}

// The same texts as the standard library's shortest form, over random bit patterns and the
// powers of two (where the gaps to the neighbours differ), for both widths.
TEST(NumberText, ShortestTextMatchesTheStandardLibrary) {
    std::mt19937_64 random(12345);
    int mismatches = 0;
    // Stops after about five mismatches, so that a broken formatter does not flood the output.
    for (int i = 0; i < 200000 && mismatches < 5; ++i) {
        const double d = BitCast<double>(random());
        const float f = BitCast<float>(static_cast<uint32_t>(random()));
        // Random bits also produce infinities and NaNs; those are left out here.
        if (std::isfinite(d) && PortableShortestText(d) != StdShortest(d)) {
            ++mismatches;
            ADD_FAILURE() << StdShortest(d) << " came out as " << PortableShortestText(d);
        }
        if (std::isfinite(f) && PortableShortestText(f) != StdShortest(f)) {
            ++mismatches;
            ADD_FAILURE() << StdShortest(f) << " came out as " << PortableShortestText(f);
        }
    }
    // Runs from the smallest subnormal double to the largest power of two. At a power of two the
    // gap below is generally half the gap above, which narrows the range of texts that read back
    // correctly.
    for (int e = -1074; e <= 1023; ++e) {
        const double d = std::ldexp(1.0, e);
        EXPECT_EQ(PortableShortestText(d), StdShortest(d)) << e;
    }
    // The same span for float.
    for (int e = -149; e <= 127; ++e) {
        const float f = std::ldexp(1.0f, e);
        EXPECT_EQ(PortableShortestText(f), StdShortest(f)) << e;
    }
    // Game-sized values: cents, coins and positions.
    for (int i = -100000; i <= 100000; i += 7) {
        const double d = i / 100.0;
        const float f = static_cast<float>(i) / 100.0f;
        EXPECT_EQ(PortableShortestText(d), StdShortest(d));
        EXPECT_EQ(PortableShortestText(f), StdShortest(f));
    }
}

// Accepts and refuses what std::from_chars does for a whole text, with the same value.
TEST(NumberText, ParseWholeNumberAgreesWithTheStandardLibrary) {
    // Mixes valid forms with near misses: a lone sign, a leading plus, spaces, an unfinished
    // exponent, trailing characters and values out of range.
    const char* texts[] = {"0",        "-0",
                           "1",        "1.5",
                           "-2.25",    ".5",
                           "5.",       "1e3",
                           "1E-3",     "1e+3",
                           "inf",      "-INF",
                           "Infinity", "nan",
                           "nan(1)",   "1e400",
                           "-1e400",   "1e-400",
                           "",         "-",
                           "+1",       " 1",
                           "1 ",       "1e",
                           "1e+",      "0x10",
                           "..5",      "1.2.3",
                           "e5",       "--1",
                           "12abc",    "3.4e38",
                           "3.5e38",   "123456789012345678901234567890"};
    for (const char* text : texts) {
        const std::string_view view(text);
        // No text in the table reads as 7, so a refused parse that still wrote its output would
        // show.
        double expected = 7, actual = 7;
        auto result = std::from_chars(view.data(), view.data() + view.size(), expected);
        // from_chars is content with a valid beginning: for "12abc" it succeeds and stops after
        // 12. The text counts as a whole number only if the end was reached.
        const bool stdOk = result.ec == std::errc() && result.ptr == view.data() + view.size();
        EXPECT_EQ(PortableParseWholeNumber(view, actual), stdOk) << '"' << text << '"';
        // NaN is not equal to itself, so for it only the acceptance is compared.
        if (stdOk && !std::isnan(expected)) {
            EXPECT_EQ(actual, expected) << text;
        }
        if (!stdOk) {
            EXPECT_EQ(actual, 7) << "left unchanged: " << text;
        }

        // Float is checked separately because its range is smaller: 3.5e38 is accepted as a double
        // but refused as a float.
        float expectedF = 7, actualF = 7;
        auto resultF = std::from_chars(view.data(), view.data() + view.size(), expectedF);
        const bool stdOkF = resultF.ec == std::errc() && resultF.ptr == view.data() + view.size();
        EXPECT_EQ(PortableParseWholeNumber(view, actualF), stdOkF) << "float \"" << text << '"';
        if (stdOkF && !std::isnan(expectedF)) {
            EXPECT_EQ(actualF, expectedF) << text;
        }
    }
    // Every shortest text reads back as its value.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const double d = BitCast<double>(random());
        if (!std::isfinite(d)) continue;
        double back = 0;
        // ASSERT stops at the first refused text, since comparing the value after it would mean
        // nothing.
        ASSERT_TRUE(PortableParseWholeNumber(PortableShortestText(d), back)) << PortableShortestText(d);
        EXPECT_EQ(back, d);
    }
}

}  // namespace
}  // namespace engine
