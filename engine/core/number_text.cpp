#include "engine/core/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

template <class T>
T ReadBack(const char* text) {
    if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
    else return std::strtod(text, nullptr);
}

// "d.ddde+XX" from a mantissa of `count` digits and a decimal exponent, for reading back.
void ExponentText(char* out, size_t size, const char* digits, int count, int exponent) {
    size_t n = 0;
    out[n++] = digits[0];
    if (count > 1) {
        out[n++] = '.';
        for (int i = 1; i < count; ++i) out[n++] = digits[i];
    }
    std::snprintf(out + n, size - n, "e%d", exponent);
}

// Adds one unit in the last place of `count` digits; true when it carried out of the first.
bool Increment(char* digits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits[0] = '1';
    return true;
}

void Decrement(char* digits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] != '0') {
            --digits[i];
            return;
        }
        digits[i] = '9';
    }
}

// The shortest digits (no leading or trailing zero) and decimal exponent of a positive finite
// value that read back as that value; among equally short ones the nearest to it.
template <class T>
void ShortestDigits(T value, char* digits, int& count, int& exponent) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    char text[64];
    char candidate[64];
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        // The correctly rounded digits of this length.
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        int n = 0;
        for (const char* p = text; *p && *p != 'e'; ++p)
            if (*p != '.') digits[n++] = *p;
        exponent = std::atoi(std::strchr(text, 'e') + 1);
        ExponentText(candidate, sizeof candidate, digits, n, exponent);
        T back = ReadBack<T>(candidate);
        bool found = back == value;
        if (!found && precision < kMaxDigits) {
            // Where the gaps to the neighbouring values differ (a power of two), the nearest
            // digits may fall just outside while the next ones on the other side read back.
            char other[32];
            std::memcpy(other, digits, static_cast<size_t>(n));
            int otherExponent = exponent;
            if (back < value) {
                if (Increment(other, n)) ++otherExponent;
            } else {
                Decrement(other, n);
            }
            if (other[0] != '0') {
                ExponentText(candidate, sizeof candidate, other, n, otherExponent);
                if (ReadBack<T>(candidate) == value) {
                    std::memcpy(digits, other, static_cast<size_t>(n));
                    exponent = otherExponent;
                    found = true;
                }
            }
        }
        if (found || precision == kMaxDigits) {
            while (n > 1 && digits[n - 1] == '0') --n;
            count = n;
            return;
        }
    }
}

template <class T>
void AppendShortest(std::string& out, T value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::signbit(value)) out += '-';
    if (std::isinf(value)) {
        out += "inf";
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    char digits[32];
    int count = 0;
    int exponent = 0;
    ShortestDigits<T>(std::fabs(value), digits, count, exponent);
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + exponentDigits;
    int plainLength;
    if (exponent >= 0) plainLength = count <= exponent + 1 ? exponent + 1 : count + 1;
    else plainLength = 1 + 1 + (-exponent - 1) + count;
    if (plainLength <= scientificLength) {
        if (exponent >= count - 1) {
            // A whole number in plain notation is written exactly, every digit of its value,
            // as printf's "%.0f" writes it (as many digits as the shortest ones padded).
            char whole[512];
            std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
            out += whole;
        } else if (exponent >= 0) {
            out.append(digits, static_cast<size_t>(exponent + 1));
            out += '.';
            out.append(digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
        } else {
            out += "0.";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits, static_cast<size_t>(count));
        }
        return;
    }
    out += digits[0];
    if (count > 1) {
        out += '.';
        out.append(digits + 1, static_cast<size_t>(count - 1));
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%0*d", exponent < 0 ? '-' : '+', exponentDigits, std::abs(exponent));
    out += tail;
}

bool EqualsNoCase(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// True when the text (after an optional '-') is a decimal number, an infinity or a not-a-number
// as std::from_chars reads them, with nothing after it.
bool IsNumberText(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (EqualsNoCase(text, "inf") || EqualsNoCase(text, "infinity") || EqualsNoCase(text, "nan")) return true;
    if (text.size() > 3 && EqualsNoCase(text.substr(0, 3), "nan") && text[3] == '(' && text.back() == ')') {
        for (char c : text.substr(4, text.size() - 5))
            if (!(c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
        return true;
    }
    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == text.size();
}

template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (!IsNumberText(text)) return false;
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    T value;
    if constexpr (std::is_same_v<T, float>) value = std::strtof(copy.c_str(), &end);
    else value = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) return false;
    // Out of range: a finite text that became an infinity, or a non-zero one that became zero.
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    out = value;
    return true;
}

}  // namespace

std::string PortableShortestText(double value) {
    std::string out;
    AppendShortest(out, value);
    return out;
}

std::string PortableShortestText(float value) {
    std::string out;
    AppendShortest(out, value);
    return out;
}

bool PortableParseWholeNumber(std::string_view text, double& out) { return ParseWhole(text, out); }
bool PortableParseWholeNumber(std::string_view text, float& out) { return ParseWhole(text, out); }

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

namespace {
template <class T>
void AppendStd(std::string& out, T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

template <class T>
bool ParseStd(std::string_view text, T& out) {
    T value;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}
}  // namespace

std::string ShortestText(double value) {
    std::string out;
    AppendStd(out, value);
    return out;
}

std::string ShortestText(float value) {
    std::string out;
    AppendStd(out, value);
    return out;
}

void AppendShortestText(std::string& out, double value) { AppendStd(out, value); }
bool ParseWholeNumber(std::string_view text, double& out) { return ParseStd(text, out); }
bool ParseWholeNumber(std::string_view text, float& out) { return ParseStd(text, out); }

#else

std::string ShortestText(double value) { return PortableShortestText(value); }
std::string ShortestText(float value) { return PortableShortestText(value); }
void AppendShortestText(std::string& out, double value) { AppendShortest(out, value); }
bool ParseWholeNumber(std::string_view text, double& out) { return ParseWhole(text, out); }
bool ParseWholeNumber(std::string_view text, float& out) { return ParseWhole(text, out); }

#endif

}  // namespace engine
