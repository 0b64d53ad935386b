#pragma once

#include <cstdint>
#include <string>

namespace engine {

// Text forms of numbers, flags and dates as the game shows and stores them (invariant culture).

// General form: the shortest text of at most 7 (float) or 15 (double) significant digits;
// scientific ("1E-05", "1.234568E+07") below 1e-4 or from 10^precision on.
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(int value);
std::string ToText(int64_t value);

// "True" / "False".
std::string BoolToText(bool value);

// "N<decimals>": thousands separated by ",", halves rounded away from zero
// (1234567 -> "1,234,567", 2.5 -> "3"). A float is first rounded to 7 significant digits and a
// double to 15, as the value's own text form would be.
std::string FormatNumber(double value, int decimals = 0);
std::string FormatNumber(float value, int decimals = 0);
std::string FormatNumber(int value, int decimals = 0);
std::string FormatNumber(int64_t value, int decimals = 0);

// "F<decimals>": fixed decimals, no separators, halves away from zero.
std::string FormatFixed(double value, int decimals);
std::string FormatFixed(float value, int decimals);

// "0.#" (maxDecimals 1), "0.##" (2): at most that many decimals, trailing zeros dropped.
std::string FormatOptionalDecimals(double value, int maxDecimals = 1);
std::string FormatOptionalDecimals(float value, int maxDecimals = 1);

// General date-time "G" of a tick count (100 ns units since 0001-01-01): MM/dd/yyyy HH:mm:ss.
std::string FormatTicksG(int64_t ticks);

}  // namespace engine
