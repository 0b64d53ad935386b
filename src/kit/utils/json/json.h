#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace crayon {

class JsonValue;
using JsonList = std::vector<JsonValue>;
using JsonMap = std::map<std::string, JsonValue, std::less<>>;

// A value read by Json::Deserialize: nothing (null), bool, 64-bit integer, double, text, list
// or map.
class JsonValue {
public:
    using Storage = std::variant<std::nullptr_t, bool, int64_t, double, std::string, JsonList, JsonMap>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool v) : _value(v) {}
    JsonValue(int64_t v) : _value(v) {}
    JsonValue(double v) : _value(v) {}
    JsonValue(std::string v) : _value(std::move(v)) {}
    JsonValue(const char* v) : _value(std::string(v)) {}
    JsonValue(JsonList v) : _value(std::move(v)) {}
    JsonValue(JsonMap v) : _value(std::move(v)) {}

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(_value); }
    explicit operator bool() const { return !IsNull(); }

    // Null when the value is of another kind.
    const bool* AsBool() const { return std::get_if<bool>(&_value); }
    const int64_t* AsInt() const { return std::get_if<int64_t>(&_value); }
    const double* AsDouble() const { return std::get_if<double>(&_value); }
    const std::string* AsString() const { return std::get_if<std::string>(&_value); }
    const JsonList* AsList() const { return std::get_if<JsonList>(&_value); }
    const JsonMap* AsMap() const { return std::get_if<JsonMap>(&_value); }

    // A member of a map; null (a shared empty value) when absent or when this is not a map.
    const JsonValue& operator[](std::string_view key) const;

    const Storage& Value() const { return _value; }
    bool operator==(const JsonValue& other) const { return _value == other._value; }

private:
    Storage _value;
};

// The kit's JSON reader for service answers and stored settings.
class Json {
public:
    // Objects nested deeper than this make the whole text unreadable.
    static constexpr int kMaxDepth = 256;

    // Text to value. Malformed text gives null for the whole text: a missing name or colon, a
    // bracket that closes the other kind ("[1}"), a string or structure the text ends inside,
    // anything but blanks after the value, nesting deeper than kMaxDepth. A bare word other
    // than true, false and null (NaN, Infinity, undefined, True) reads as null for that value
    // only. Numbers without a decimal point are 64-bit integers (0 when not a valid one, such
    // as "1e5"); with a point they are doubles.
    // \u escapes are UTF-16 code units written out as UTF-8; a surrogate pair gives one
    // character, a lone surrogate U+FFFD.
    static JsonValue Deserialize(std::string_view json);
};

}  // namespace crayon
