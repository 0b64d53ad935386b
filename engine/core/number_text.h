#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Number texts that do not depend on the standard library's floating-point <charconv>, which not
// every standard library the game is built with provides.
//
// ShortestText gives the shortest text that reads back as the same value, in plain or
// exponent notation, whichever is shorter (plain on a tie): 0.1, 100, 1e+20, 1.5e-07, -0. It is
// the same text as std::to_chars(first, last, value) without a format. Infinities are "inf" and
// "-inf", not-a-number "nan" or "-nan".
std::string ShortestText(double value);
std::string ShortestText(float value);
// Appends ShortestText(value) to out.
void AppendShortestText(std::string& out, double value);

// Reads the whole text as a decimal number with the grammar of std::from_chars (general format):
// an optional '-', digits with an optional point, an optional exponent; or "inf", "infinity",
// "nan" in any case. No blanks, no '+' in front, no hexadecimal. False, with `out` unchanged,
// when the text is anything else or the value is out of the type's range.
bool ParseWholeNumber(std::string_view text, double& out);
bool ParseWholeNumber(std::string_view text, float& out);

// The bits of a value as another type of the same size (std::bit_cast where there is none).
template <class To, class From>
To BitCast(const From& from) {
    static_assert(sizeof(To) == sizeof(From), "BitCast needs types of the same size");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace engine
