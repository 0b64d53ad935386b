#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// Number texts for every standard library the game is built with: where the library has
// floating-point <charconv> (libstdc++), these are std::to_chars and std::from_chars; where it
// has not (libc++ 13, the web build's), the portable forms below give the same texts.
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

// The portable forms, built from printf and strtod; what the functions above are where the
// standard library has no floating-point charconv. Public so that tests hold them to the
// standard library's texts.
std::string PortableShortestText(double value);
std::string PortableShortestText(float value);
bool PortableParseWholeNumber(std::string_view text, double& out);
bool PortableParseWholeNumber(std::string_view text, float& out);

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
