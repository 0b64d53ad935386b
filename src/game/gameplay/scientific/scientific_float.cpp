#include "src/game/gameplay/scientific/scientific_float.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "engine/core/mathf.h"
#include "engine/core/number_text.h"
#include "engine/core/random.h"
#include "engine/core/text_format.h"

namespace crayon {

namespace {

constexpr int kMaxPowerGap = 30;

float Pow10(int exponent) { return std::pow(10.f, static_cast<float>(exponent)); }

constexpr const char* kNaNError = "A scientific number cannot be made from NaN!";

// A normalised mantissa with a power that may lie outside 32 bits: past the top the value is
// the largest one (with the mantissa's sign), below the bottom it is too small to hold and
// becomes zero. Wrapping instead would turn a huge value into a tiny one.
ScientificFloat Saturated(float prefix, int64_t power) {
    if (power > std::numeric_limits<int>::max())
        return ScientificFloat::Raw(std::copysign(ScientificFloat::MaxValue().Prefix(), prefix),
                                    std::numeric_limits<int>::max());
    if (power < std::numeric_limits<int>::min()) return ScientificFloat::Zero();
    return ScientificFloat::Raw(prefix, static_cast<int>(power));
}

float ClampMantissa(float value) {
    if (value >= std::numeric_limits<float>::max()) return 9.99f;
    if (value <= std::numeric_limits<float>::lowest()) return -9.99f;
    return value;
}

// Float logarithms and powers can land a hair outside [1, 10) (999.99994 / 10^3 gives
// 0.99999994); one more step brings such a result back instead of rejecting a valid value.
void FixUp(float& magnitude, int64_t& power) {
    if (magnitude >= 10.f) {
        magnitude /= 10.f;
        ++power;
    } else if (magnitude > 0.f && magnitude < 1.f && magnitude * 10.f < 10.f) {
        magnitude *= 10.f;
        --power;
    }
}

// Normalises a computed pair without the construction's check: a mantissa below 1 moves
// into [1, 10) like any other.
ScientificFloat Normalised(float prefix, int64_t power) {
    if (prefix == 0) return ScientificFloat::Zero();
    if (std::isnan(prefix)) return ScientificFloat::Raw(prefix, 0);
    if (std::isinf(prefix)) return Saturated(prefix, std::numeric_limits<int64_t>::max());
    float a = std::fabs(prefix);
    if (a >= 10.f || a < 1.f) {
        int k = static_cast<int>(std::trunc(std::log10(a)));
        a /= Pow10(k);
        power += k;
        FixUp(a, power);
    }
    return Saturated(std::copysign(a, prefix), power);
}

// The exponent text form "E" (7 significant digits, halves away from zero) of a finite
// magnitude, read back as mantissa and exponent. The digits are taken exactly (or, for huge
// precision, far past the 8th) and rounded on the 8th digit, so a tie rounds away from zero.
ScientificFloat FromExponentText(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.30e", std::fabs(value));
    // buffer: d.ddd...e[+-]xx
    std::string digits;
    digits.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (*p != 'e') digits.push_back(*p++);
    int exponent = std::atoi(p + 1);
    bool up = digits[7] >= '5';
    digits.resize(7);
    if (up) {
        int i = 6;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        } else {
            ++digits[static_cast<size_t>(i)];
        }
    }
    std::string mantissa = digits.substr(0, 1) + "." + digits.substr(1);
    float m = std::strtof(mantissa.c_str(), nullptr);
    return ScientificFloat(value < 0 ? -m : m, exponent);
}

bool ReadFloat(std::string_view text, float& out) { return engine::ParseWholeNumber(text, out); }

bool ReadInt(std::string_view text, int& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// A UTF-16 code unit as UTF-8 (suffix letters past "z" for powers beyond any real use).
void AppendCodeUnit(std::string& out, uint16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    if (unit < 0x80) {
        out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------

ScientificFloat::ScientificFloat(float prefix, int power) {
    if (prefix == 0) return;
    if (std::isnan(prefix)) throw std::invalid_argument(kNaNError);
    if (std::isinf(prefix)) {
        *this = Saturated(prefix, std::numeric_limits<int64_t>::max());
        return;
    }
    float a = std::fabs(prefix);
    int64_t p = power;
    if (a >= 10.f || a < 1.f) {
        const bool belowOne = a < 1.f;
        int k = static_cast<int>(std::trunc(std::log10(a)));
        a /= Pow10(k);
        p += k;
        if (!belowOne) FixUp(a, p);
        if (a < 1.f) throw std::invalid_argument("Prefix of a scientific expression should be higher than 1!");
    }
    *this = Saturated(std::copysign(a, prefix), p);
}

// Infinity is the largest value of its sign; NaN is no number at all.
ScientificFloat::ScientificFloat(float value) {
    if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::denorm_min()) return;
    *this = ScientificFloat(static_cast<double>(value));
}

ScientificFloat::ScientificFloat(double value) {
    if (std::isnan(value)) throw std::invalid_argument(kNaNError);
    if (std::isinf(value)) {
        *this = Saturated(value < 0 ? -1.f : 1.f, std::numeric_limits<int64_t>::max());
        return;
    }
    if (std::fabs(value) <= std::numeric_limits<double>::denorm_min()) return;
    *this = FromExponentText(value);
}

ScientificFloat::ScientificFloat(int value) : ScientificFloat(static_cast<double>(value)) {}
// Any uint64 has at most 20 digits, so the double's rounding never reaches the 8th digit's tie
// except where the double is itself exact.
ScientificFloat::ScientificFloat(uint64_t value) : ScientificFloat(static_cast<double>(value)) {}

ScientificFloat& ScientificFloat::operator=(const ScientificFloat& other) {
    _prefix = other._prefix;
    _power = other._power;
    return *this;
}

ScientificFloat ScientificFloat::MaxValue() { return Raw(9.99999f, std::numeric_limits<int>::max()); }
ScientificFloat ScientificFloat::MinValue() { return Raw(9.99999f, std::numeric_limits<int>::min()); }

ScientificFloat ScientificFloat::Raw(float prefix, int power) {
    ScientificFloat result;
    result._prefix = prefix;
    result._power = power;
    return result;
}

void ScientificFloat::SetPrefix(float prefix) {
    if (prefix == _prefix) return;
    _prefix = prefix;
    PropertyChanged.Invoke();
}

void ScientificFloat::SetPower(int power) {
    if (power == _power) return;
    _power = power;
    PropertyChanged.Invoke();
}

// ---- Arithmetic --------------------------------------------------------------------------

namespace {
int64_t Gap(const ScientificFloat& a, const ScientificFloat& b) {
    return std::llabs(static_cast<int64_t>(a.Power()) - static_cast<int64_t>(b.Power()));
}
}  // namespace

ScientificFloat operator+(const ScientificFloat& a, const ScientificFloat& b) {
    if (a.IsZero()) return b;
    if (b.IsZero()) return a;
    // The smaller operand is below the float mantissa's precision: the dominant one stands.
    if (Gap(a, b) > kMaxPowerGap) return a.Power() > b.Power() ? a : b;
    const int m = std::min(a.Power(), b.Power());
    const float s = ClampMantissa(a.Prefix() * Pow10(a.Power() - m)) + ClampMantissa(b.Prefix() * Pow10(b.Power() - m));
    if (s == 0) return ScientificFloat::Zero();
    const int c = static_cast<int>(std::floor(std::log10(std::fabs(s))));
    return Normalised(ClampMantissa(s / Pow10(c)), static_cast<int64_t>(m) + c);
}

ScientificFloat ScientificFloat::operator-() const { return Raw(-_prefix, _power); }

ScientificFloat operator-(const ScientificFloat& a, const ScientificFloat& b) { return a + (-b); }

ScientificFloat operator*(const ScientificFloat& a, const ScientificFloat& b) {
    if (a.IsZero() || b.IsZero()) return ScientificFloat::Zero();
    const float p = a.Prefix() * b.Prefix();
    const int k = static_cast<int>(std::trunc(std::log10(std::fabs(p))));
    return Normalised(ClampMantissa(p / Pow10(k)), static_cast<int64_t>(a.Power()) + b.Power() + k);
}

ScientificFloat operator/(const ScientificFloat& a, const ScientificFloat& b) {
    if (a.IsZero()) return ScientificFloat::Zero();
    if (b.IsZero()) throw std::domain_error("Attempted to divide by zero.");
    int64_t power = -static_cast<int64_t>(b.Power()) - 1;
    if (a.Power() == std::numeric_limits<int>::max() && b.Power() < 0) power = -1;
    return a * Normalised(10.f / b.Prefix(), power);
}

ScientificFloat operator%(const ScientificFloat& a, const ScientificFloat& b) {
    ScientificFloat q = a / b;
    if (q.Power() >= 0) {
        // The whole part of the quotient: the prefix digits above the decimal point. From 7
        // powers on a float mantissa holds no fraction.
        const int d = std::min(q.Power(), 7);
        q = ScientificFloat::Raw(std::trunc(q.Prefix() * Pow10(d)) / Pow10(d), q.Power());
    } else {
        q = ScientificFloat::Zero();
    }
    return a - b * q;
}

// ---- Comparison --------------------------------------------------------------------------

bool operator==(const ScientificFloat& a, const ScientificFloat& b) {
    if (&a == &b) return true;
    if (a.IsZero() && b.IsZero()) return true;
    return a.Power() == b.Power() && a.Prefix() == b.Prefix();
}

bool operator<(const ScientificFloat& a, const ScientificFloat& b) {
    const int sa = (a.Prefix() > 0) - (a.Prefix() < 0);
    const int sb = (b.Prefix() > 0) - (b.Prefix() < 0);
    if (sa != sb) return sa < sb;
    if (sa == 0) return false;
    if (sa > 0) return a.Power() < b.Power() || (a.Power() == b.Power() && a.Prefix() < b.Prefix());
    // Both negative: the larger magnitude is the smaller value.
    return a.Power() > b.Power() || (a.Power() == b.Power() && a.Prefix() < b.Prefix());
}

// ---- Conversions -------------------------------------------------------------------------

ScientificFloat::operator double() const {
    return static_cast<double>(_prefix) * std::pow(10.0, static_cast<double>(_power));
}

ScientificFloat::operator int64_t() const {
    const double value = static_cast<double>(*this);
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

std::string ScientificFloat::ToString() const {
    return engine::ToText(_prefix) + (_power < 0 ? "E" : "E+") + std::to_string(_power);
}

// ---- Extensions --------------------------------------------------------------------------

namespace Extensions {

ScientificFloat Scientify(float value) { return ScientificFloat(value); }
ScientificFloat Scientify(double value) { return ScientificFloat(value); }

ScientificFloat ParseScientificFloat(std::string_view s) {
    const size_t length = s.size();
    float p = 0;
    if (!ReadFloat(s.substr(0, std::min<size_t>(6, length)), p) || s == "0") return ScientificFloat::Zero();
    const int power = static_cast<int>(length) - 1;
    const float prefix = p / Pow10(std::min(5, power));
    if (prefix == 0) return ScientificFloat::Zero();
    return Normalised(prefix, power);
}

ScientificFloat ParseScientificFloatString(std::string_view s) {
    std::string lower(s);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t e = lower.find('e');
    float mantissa = 0;
    int exponent = 0;
    if (!ReadFloat(std::string_view(lower).substr(0, e), mantissa)) mantissa = 0;
    if (e != std::string::npos && !ReadInt(std::string_view(lower).substr(e + 1), exponent)) exponent = 0;
    if (mantissa == 0 || !std::isfinite(mantissa)) return ScientificFloat::Zero();
    // "0.5e3" is a text of the value 500: its mantissa is normalised, not refused.
    return Normalised(mantissa, exponent);
}

ScientificFloat Random(const ScientificFloat& value, float min, float max) {
    return value * ScientificFloat(engine::Random::Range(1 - min, 1 + max));
}

ScientificFloat& Round(ScientificFloat& value, int digits) {
    const int d = static_cast<int>(std::min<int64_t>(digits, std::llabs(static_cast<int64_t>(value.Power()))));
    value.SetPrefix(engine::Mathf::Round(value.Prefix() * Pow10(d)) * Pow10(-d));
    return value;
}

ScientificFloat& FloorToInt(ScientificFloat& value, int digits) {
    const int d = static_cast<int>(std::min<int64_t>(digits, std::llabs(static_cast<int64_t>(value.Power()))));
    value.SetPrefix(std::floor(value.Prefix() * Pow10(d)) * Pow10(-d));
    return value;
}

double ToDouble(const ScientificFloat& value) { return static_cast<double>(value); }

std::string Beautify(const ScientificFloat& data, int decimalPlaces) {
    if (data.Power() < 3) return engine::FormatNumber(data.Prefix() * Pow10(data.Power()));
    const double mantissa = static_cast<double>(data.Prefix()) * std::pow(10.0, data.Power() % 3);
    // Rounded to 3 decimals first (halves to even), then shown with at most decimalPlaces.
    const double rounded = std::nearbyint(mantissa * 1000.0) / 1000.0;
    return engine::FormatOptionalDecimals(rounded, std::max(0, decimalPlaces)) + PresentationPostFix(data.Power());
}

std::string PresentationPostFix(int power) {
    const int n = power / 3;
    switch (n) {
        case 1: return "k";
        case 2: return "m";
        case 3: return "b";
        case 4: return "t";
        default: break;
    }
    if (n < 5) return "";
    std::string out;
    AppendCodeUnit(out, static_cast<uint16_t>('a' + (n - 5) / 26));
    AppendCodeUnit(out, static_cast<uint16_t>('a' + (n - 5) % 26));
    return out;
}

}  // namespace Extensions

}  // namespace crayon
