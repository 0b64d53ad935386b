/*
 * Turns numbers and JSON values into text and reads numbers and bools back from text.
 * Floating-point output goes through Shortest, and JSON output is one recursion that appends to a
 * single string. The parsers share a pattern: out is reset first, so a failed call leaves no old
 * value behind, and text is accepted only when it is consumed to its end. The narrower parsers
 * check their own extra rule and hand the rest to a wider one.
 */
#include "src/kit/gm/tal_gm_text.h"
#include "engine/core/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace crayon {

namespace {
// The result is a view into the caller's text, so it is valid only as long as that text. Text of
// blanks alone becomes empty, which the number parsers refuse.
std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

template <class T>
std::string Shortest(T value) {
    // Non-finite values get fixed words and return here, so the exponent letter is replaced only
    // in the text of a finite number.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string text = engine::ShortestText(value);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void EscapeInto(std::string& out, const std::string& text) {
    out += '"';
    // Bytes are read as unsigned so that those from 0x80 up, as in UTF-8 letters, are not negative
    // and do not fall into the control character branch; they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\u%04x", c);
                    out += escape;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void JsonInto(std::string& out, const JsonValue& value) {
    if (value.IsNull()) {
        out += "null";
    } else if (const bool* b = value.AsBool()) {
        out += *b ? "true" : "false";
    } else if (const int64_t* i = value.AsInt()) {
        out += std::to_string(*i);
    } else if (const double* d = value.AsDouble()) {
        // JSON has no notation for NaN or infinity, so both are written as null.
        out += std::isfinite(*d) ? Shortest(*d) : "null";
    } else if (const std::string* s = value.AsString()) {
        EscapeInto(out, *s);
    } else if (const JsonList* list = value.AsList()) {
        out += '[';
        for (size_t k = 0; k < list->size(); ++k) {
            if (k) out += ',';
            JsonInto(out, (*list)[k]);
        }
        out += ']';
    } else if (const JsonMap* map = value.AsMap()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : *map) {
            if (!first) out += ',';
            first = false;
            EscapeInto(out, key);
            out += ':';
            JsonInto(out, member);
        }
        out += '}';
    }
}
}  // namespace

std::string TalGmText::Float(float value) { return Shortest(value); }
std::string TalGmText::Double(double value) { return Shortest(value); }

// Only the outermost value gets this plain form; anything nested follows JSON rules. The bool true
// gives "True", while a list holding it gives "[true]".
std::string TalGmText::Of(const JsonValue& value) {
    if (value.IsNull()) return {};
    if (const std::string* s = value.AsString()) return *s;
    if (const bool* b = value.AsBool()) return Bool(*b);
    if (const int64_t* i = value.AsInt()) return std::to_string(*i);
    if (const double* d = value.AsDouble()) return Double(*d);
    return ToJson(value);
}

std::string TalGmText::ToJson(const JsonValue& value) {
    std::string out;
    JsonInto(out, value);
    return out;
}

bool TalGmText::ParseInt64(std::string_view text, int64_t& out) {
    out = 0;
    text = Trim(text);
    // std::from_chars takes a leading minus but no plus, so the plus is removed beforehand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number beyond 64 bits sets ec, and leftovers as in "12a" leave end short of the text's
    // end; both are refused.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Parsing in 64 bits first lets 3000000000 be read whole and then refused by the range check,
// instead of being cut down to a wrong 32-bit value.
bool TalGmText::ParseInt32(std::string_view text, int32_t& out) {
    out = 0;
    int64_t wide = 0;
    if (!ParseInt64(text, wide)) return false;
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(wide);
    return true;
}

bool TalGmText::ParseFloat(std::string_view text, float& out) {
    out = 0;
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    float value = 0;
    if (!engine::ParseWholeNumber(text, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// The scan refuses forms that ParseFloat would take, such as "1e5", "+1" or a number with blanks
// around it. The digits flag refuses "-" and ".", which hold no number.
bool TalGmText::ParsePlainDecimal(std::string_view text, float& out) {
    out = 0;
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    bool digits = false, dot = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') digits = true;
        else if (text[i] == '.' && !dot) dot = true;
        else return false;
    }
    return digits && ParseFloat(text, out);
}

// out is false both for "false" and for unreadable text; only the return value tells them apart.
bool TalGmText::ParseBool(std::string_view text, bool& out) {
    out = false;
    text = Trim(text);
    auto equals = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        // Only the input is lowered, so the words passed to equals must be in lower case.
        for (size_t k = 0; k < word.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(text[k])) != word[k]) return false;
        return true;
    };
    if (equals("true")) {
        out = true;
        return true;
    }
    return equals("false");
}

// Relies on the default floating-point rounding mode, where 2.5 gives 2 and 3.5 gives 4. The value
// must fit an int.
int TalGmText::RoundToEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace crayon
