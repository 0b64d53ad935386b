#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "engine/core/date_time.h"
#include "engine/core/event.h"

namespace crayon {

// The value types a stat can hold, in the order of StatValue's alternatives.
enum class StatType { Int, Float, Long, Date, Bool, String };
using StatValue = std::variant<int32_t, float, int64_t, engine::DateTime, bool, std::string>;

// The name of a value type as the store's log lines show it.
const char* StatTypeName(StatType type);

template <class T>
constexpr StatType StatTypeOf();
template <>
constexpr StatType StatTypeOf<int32_t>() {
    return StatType::Int;
}
template <>
constexpr StatType StatTypeOf<float>() {
    return StatType::Float;
}
template <>
constexpr StatType StatTypeOf<int64_t>() {
    return StatType::Long;
}
template <>
constexpr StatType StatTypeOf<engine::DateTime>() {
    return StatType::Date;
}
template <>
constexpr StatType StatTypeOf<bool>() {
    return StatType::Bool;
}
template <>
constexpr StatType StatTypeOf<std::string>() {
    return StatType::String;
}

// A typed read or write of a stat with another type than its own.
class InvalidCastError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// One stat of the player's saved record: its value, a dirty flag for the store, and a Changed
// event raised on every effective change.
class BaseStat {
public:
    virtual ~BaseStat() = default;

    engine::Event<> Changed;

    bool IsDirty() const { return _isDirty; }
    // Setting true raises Changed; clearing it after a save raises nothing.
    void SetIsDirty(bool dirty) {
        _isDirty = dirty;
        if (dirty) Changed();
    }

    // Both throw InvalidCastError when T is not the stat's type.
    template <class T>
    T Get() const {
        ValidateType(StatTypeOf<T>());
        return std::get<T>(GetValue());
    }
    // False, and nothing changes, when the value after the kind's rule equals the current one.
    template <class T>
    bool Set(T value) {
        ValidateType(StatTypeOf<T>());
        return SetValue(StatValue(std::move(value)));
    }

    virtual StatType GetStatType() const = 0;
    void ValidateType(StatType type) const;

    // Untyped access for the store; the value holds the stat's own type.
    virtual StatValue GetValue() const = 0;
    virtual bool SetValue(const StatValue& value) = 0;

protected:
    // Stores the value and marks the stat dirty when it differs.
    template <class T>
    bool Apply(T& current, const T& value) {
        if (value == current) return false;
        current = value;
        SetIsDirty(true);
        return true;
    }

private:
    bool _isDirty = false;
};

}  // namespace crayon
