#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace crayon {

// A number for very large values: a float mantissa (`Prefix`) and a 32-bit power of ten
// (`Power`); the value is Prefix * 10^Power. A normalised value has 1 <= |Prefix| < 10, zero is
// (0, 0). Copies carry the value only, never the PropertyChanged subscribers.
class ScientificFloat {
public:
    // Raised when Prefix or Power is set to a different value.
    engine::Event<> PropertyChanged;

    // Construction
    ScientificFloat() = default;
    // Normalises |prefix| into [1, 10). A magnitude below 1 is accepted only when it is an exact
    // negative power of ten; otherwise std::invalid_argument
    // ("Prefix of a scientific expression should be higher than 1!"). A power pushed past the
    // 32-bit range saturates at the largest value (below it: zero); an infinite prefix is the
    // largest value of its sign; a NaN prefix is std::invalid_argument.
    ScientificFloat(float prefix, int power);
    // Conversions through the value's exponent text form (7 significant digits, halves away from
    // zero); magnitudes at or below the type's smallest positive value give zero, infinity the
    // largest value of its sign, NaN std::invalid_argument.
    ScientificFloat(float value);     // NOLINT(google-explicit-constructor)
    ScientificFloat(double value);    // NOLINT(google-explicit-constructor)
    ScientificFloat(int value);       // NOLINT(google-explicit-constructor)
    ScientificFloat(uint64_t value);  // NOLINT(google-explicit-constructor)
    ScientificFloat(const ScientificFloat& other) : _prefix(other._prefix), _power(other._power) {}
    ScientificFloat& operator=(const ScientificFloat& other);

    static ScientificFloat Zero() { return {}; }
    static ScientificFloat MaxValue();
    // The smallest positive magnitude.
    static ScientificFloat MinValue();

    // Value
    float Prefix() const { return _prefix; }
    void SetPrefix(float prefix);
    int Power() const { return _power; }
    void SetPower(int power);
    bool IsZero() const { return _prefix == 0; }

    // Arithmetic. Operands more than 30 powers apart: the dominant one wins unchanged. A result
    // past the largest power saturates at the largest value, one below the smallest is zero.
    friend ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b);
    friend ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b);
    friend ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b);
    // std::domain_error ("Attempted to divide by zero.") when b is zero.
    friend ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b);
    // a - b * trunc(a / b); throws like division.
    friend ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b);
    ScientificFloat operator-() const;

    // Comparisons by value (sign, then power, then prefix).
    friend bool operator==(const ScientificFloat& a, const ScientificFloat& b);
    friend bool operator<(const ScientificFloat& a, const ScientificFloat& b);
    friend bool operator>(const ScientificFloat& a, const ScientificFloat& b) { return b < a; }
    friend bool operator<=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a < b; }
    friend bool operator>=(const ScientificFloat& a, const ScientificFloat& b) { return a == b || a > b; }
    static ScientificFloat Max(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? a : b; }
    static ScientificFloat Min(const ScientificFloat& a, const ScientificFloat& b) { return a > b ? b : a; }

    // Conversions out: prefix * 10^power; the integer one truncates toward zero and saturates.
    explicit operator double() const;
    explicit operator int64_t() const;

    // "1.5E+3", "2E-4": the prefix's text form, "E" or "E+", the power.
    std::string ToString() const;

    // An already normalised or clamped pair (no checks, no events): for results of arithmetic.
    static ScientificFloat Raw(float prefix, int power);

private:
    float _prefix = 0;
    int _power = 0;
};

// Formats a value for display.
using ScientificFloatFormatter = std::function<std::string(const ScientificFloat&)>;

// Operations on numbers and on ScientificFloat.
namespace Extensions {

ScientificFloat Scientify(float value);
ScientificFloat Scientify(double value);

// A string of digits: its first six give the mantissa, its length the power ("12345678" is
// 1.23456E+7). Unreadable text or "0" gives zero.
ScientificFloat ParseScientificFloat(std::string_view s);
// "1.5e3", "2E-4", "0.5e3": mantissa and exponent, normalised. Unreadable parts read as 0;
// both 0 give zero.
ScientificFloat ParseScientificFloatString(std::string_view s);

// value times a uniform float in [1 - min, 1 + max].
ScientificFloat Random(const ScientificFloat& value, float min, float max);
// Round (halves to even) or floor the prefix at min(digits, |power|) decimals. Changes `value`
// itself and returns it.
ScientificFloat& Round(ScientificFloat& value, int digits);
ScientificFloat& FloorToInt(ScientificFloat& value, int digits);
double ToDouble(const ScientificFloat& value);

// Short display: below 10^3 the plain value with thousands separators ("950", "-12");
// from there the mantissa of its group of three powers with at most `decimalPlaces` decimals
// and the group's suffix ("1.5k", "2.25m", "3aa").
std::string Beautify(const ScientificFloat& data, int decimalPlaces);
// "" (power < 3), "k", "m", "b", "t", then "aa", "ab", ... for each further group of three.
std::string PresentationPostFix(int power);

}  // namespace Extensions

}  // namespace crayon
