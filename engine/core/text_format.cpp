/*
 * Builds number and date text by hand from decimal digits, so the locale has no say in separators
 * or the decimal point. A floating-point value is first rounded to a fixed count of significant
 * digits and held as digits plus an exponent; one path then picks plain or scientific notation,
 * the other rounds again to a number of decimal places. Integers enter the second path with their
 * exact digits. Date text comes from integer arithmetic on ticks alone. Nothing here keeps state
 * between calls.
 */
#include "engine/core/text_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// |value| rounded to `precision` significant digits: the digits (no trailing zeros, at least
// one) and the decimal exponent of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Lets printf do the rounding: %e writes one digit before the point, hence `precision - 1`. With
// precision 7, 1234.5 prints as 1.234500e+03 and yields digits "12345", exponent 3. The magnitude
// must be finite and not negative, since "inf" would leave no digits.
Decimal ToDecimal(double magnitude, int precision) {
    Decimal d;
    if (magnitude == 0) {
        d.digits.push_back('0');
        return d;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, magnitude);
    const char* p = buffer;
    // Taking digits only also skips the decimal point, whichever character the C locale uses for
    // it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string NonFinite(double value) {
    // NaN must be tested first: it compares false with 0 and would come out as "Infinity".
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

std::string General(double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    Decimal d = ToDecimal(std::fabs(value), precision);
    std::string out = value < 0 ? "-" : "";
    int e = d.exponent;
    // The exponent is the one after rounding, so a value that rounds up to 1e-4 is still written
    // as "0.0001".
    if (e > -5 && e < precision) {
        if (e >= 0) {
            size_t whole = static_cast<size_t>(e) + 1;
            std::string digits = d.digits;
            // Puts back the zeros ToDecimal stripped: 1200 arrives as "12" with exponent 3 and
            // needs four integer digits.
            if (digits.size() < whole) digits.append(whole - digits.size(), '0');
            out.append(digits, 0, whole);
            if (digits.size() > whole) {
                out += '.';
                out.append(digits, whole);
            }
        } else {
            out += "0.";
            // 0.05 has exponent -2, so one zero goes between the point and the "5".
            out.append(static_cast<size_t>(-e - 1), '0');
            out += d.digits;
        }
        return out;
    }
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return out + exponent;
}

// Rounds the decimal to `decimals` places, halves away from zero, and writes it with optional
// grouping of the integer part and (when `trimZeros`) without trailing fraction zeros.
std::string Fixed(bool negative, Decimal d, int decimals, bool group, bool trimZeros) {
    // Integer digits and fraction digits as one string with `intCount` integer digits.
    std::string all;
    int intCount;
    if (d.exponent >= 0) {
        intCount = d.exponent + 1;
        all = d.digits;
    } else {
        // Leading zeros give the fraction an integer digit: 0.05 becomes "005" with `intCount` 1.
        intCount = 1;
        all = std::string(static_cast<size_t>(-d.exponent), '0') + d.digits;
    }
    if (static_cast<int>(all.size()) < intCount) all.append(static_cast<size_t>(intCount) - all.size(), '0');
    size_t keep = static_cast<size_t>(intCount + decimals);
    if (all.size() > keep) {
        // The first dropped digit alone decides: 2.5 to 0 decimals is "25", keeps "2", sees '5'
        // and gives "3".
        bool up = all[keep] >= '5';
        all.resize(keep);
        if (up) {
            // Carries leftwards through nines. 9.99 to 1 decimal keeps "99", which turns to "00";
            // the inserted '1' makes "100" with `intCount` 2, so the result is "10.0".
            size_t i = keep;
            while (i > 0) {
                --i;
                if (all[i] == '9') {
                    all[i] = '0';
                } else {
                    ++all[i];
                    break;
                }
                if (i == 0) {
                    all.insert(all.begin(), '1');
                    ++intCount;
                }
            }
        }
    } else {
        all.append(keep - all.size(), '0');
    }
    std::string whole = all.substr(0, static_cast<size_t>(intCount));
    std::string fraction = all.substr(static_cast<size_t>(intCount));
    size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    if (trimZeros)
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Tested after rounding, so that -0.004 to 2 decimals reads "0.00" and not "-0.00".
    bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    if (group) {
        for (size_t i = 0; i < whole.size(); ++i) {
            // A comma goes wherever the digits left are a multiple of three; `i > 0` prevents one
            // at the front of "123456".
            if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
            out += whole[i];
        }
    } else {
        out += whole;
    }
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string FixedOf(double value, int precision, int decimals, bool group, bool trimZeros) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;
    return Fixed(value < 0, ToDecimal(std::fabs(value), precision), decimals, group, trimZeros);
}

// Avoids double altogether, so integers longer than 15 digits keep every digit.
std::string FixedOfInteger(int64_t value, int decimals, bool group) {
    bool negative = value < 0;
    // Magnitude as unsigned so the smallest int64 stays exact.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    Decimal d;
    d.digits = std::to_string(magnitude);
    d.exponent = static_cast<int>(d.digits.size()) - 1;
    return Fixed(negative, d, decimals < 0 ? 0 : decimals, group, false);
}

constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;

}  // namespace

// The float widens to double exactly, and rounding to 7 digits hides the excess: 0.1f gives "0.1",
// not "0.100000001490116".
std::string ToText(float value) { return General(value, kFloatDigits); }
std::string ToText(double value) { return General(value, kDoubleDigits); }
std::string ToText(int value) { return std::to_string(value); }
std::string ToText(int64_t value) { return std::to_string(value); }

std::string BoolToText(bool value) { return value ? "True" : "False"; }

std::string FormatNumber(double value, int decimals) { return FixedOf(value, kDoubleDigits, decimals, true, false); }
std::string FormatNumber(float value, int decimals) { return FixedOf(value, kFloatDigits, decimals, true, false); }
std::string FormatNumber(int value, int decimals) { return FixedOfInteger(value, decimals, true); }
std::string FormatNumber(int64_t value, int decimals) { return FixedOfInteger(value, decimals, true); }

std::string FormatFixed(double value, int decimals) { return FixedOf(value, kDoubleDigits, decimals, false, false); }
std::string FormatFixed(float value, int decimals) { return FixedOf(value, kFloatDigits, decimals, false, false); }

std::string FormatOptionalDecimals(double value, int maxDecimals) {
    return FixedOf(value, kDoubleDigits, maxDecimals, false, true);
}
std::string FormatOptionalDecimals(float value, int maxDecimals) {
    return FixedOf(value, kFloatDigits, maxDecimals, false, true);
}

std::string FormatTicksG(int64_t ticks) {
    constexpr int64_t kTicksPerSecond = 10'000'000;
    constexpr int64_t kSecondsPerDay = 86'400;
    constexpr int64_t kDaysToUnixEpoch = 719'162;  // 0001-01-01 to 1970-01-01
    // Negative counts are shown as tick 0, 01/01/0001 00:00:00.
    if (ticks < 0) ticks = 0;
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t days = seconds / kSecondsPerDay;
    int64_t secondOfDay = seconds % kSecondsPerDay;
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    int64_t z = days - kDaysToUnixEpoch + 719'468;
    // An era is 400 years, 146,097 days. Years are counted from 1 March here, which puts the leap
    // day last and keeps the month arithmetic regular.
    int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    int64_t doe = z - era * 146'097;
    int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    int64_t year = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // `mp` is the month with March as 0. Tick 0 gives `doy` 306, so `mp` is 10, the day 1 and the
    // month January.
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, so the calendar year is one
    // higher.
    if (month <= 2) ++year;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(month),
                  static_cast<int>(day), static_cast<int>(year), static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return buffer;
}

}  // namespace engine
