#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "src/kit/utils/json/json.h"

namespace crayon {

// Text forms and parsers shared by the client: numbers are written and read as the invariant
// culture does (shortest text that reads back exactly, "." as the decimal point).
struct TalGmText {
    // 1.0f gives "1", 1.1f gives "1.1", 2.0f / 3 gives "0.6666667".
    static std::string Float(float value);
    static std::string Double(double value);
    static std::string Bool(bool value) { return value ? "True" : "False"; }

    // The text form of a value read by the JSON reader: a text itself, a number in decimal, a
    // bool as "True"/"False", null as empty, a map or list as its compact JSON text.
    static std::string Of(const JsonValue& value);
    // Compact JSON text of a value.
    static std::string ToJson(const JsonValue& value);

    // A whole 32-bit number, blanks around it allowed; false (and out = 0) otherwise.
    static bool ParseInt32(std::string_view text, int32_t& out);
    static bool ParseInt64(std::string_view text, int64_t& out);
    // A decimal or exponent number; false (and out = 0) otherwise.
    static bool ParseFloat(std::string_view text, float& out);
    // Only digits with at most one decimal point and an optional leading minus ("1.10", "2").
    static bool ParsePlainDecimal(std::string_view text, float& out);
    // "True" or "False" in any letter case, blanks around it allowed.
    static bool ParseBool(std::string_view text, bool& out);

    // Nearest whole number, a half going to the even neighbour.
    static int RoundToEven(double value);
};

}  // namespace crayon
