#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/mathf.h"
#include "src/game/gameplay/models/base_stat.h"

namespace crayon {

// A number clamped to [Min, Max]. Built from bounds alone it starts at Min. A value outside the
// bounds given as Current (a loaded one) is kept as it is.
template <class T, StatType Type>
class RangeStat : public BaseStat {
public:
    RangeStat(T min, T max) : Min(min), Max(max), Current(min) {}
    RangeStat(T min, T max, T current) : Min(min), Max(max), Current(current) {}

    T Min, Max, Current;

    StatType GetStatType() const override { return Type; }
    StatValue GetValue() const override { return Current; }
    bool SetValue(const StatValue& value) override {
        return Apply(Current, engine::Mathf::Clamp(std::get<T>(value), Min, Max));
    }
};

using IntStat = RangeStat<int32_t, StatType::Int>;
using LongStat = RangeStat<int64_t, StatType::Long>;

// A float whose change below the smallest positive float counts as none.
class FloatStat : public RangeStat<float, StatType::Float> {
public:
    using RangeStat::RangeStat;
    bool SetValue(const StatValue& value) override {
        float v = engine::Mathf::Clamp(std::get<float>(value), Min, Max);
        if (std::fabs(v - Current) < engine::Mathf::Epsilon) return false;
        return Apply(Current, v);
    }
};

// A date held as 100 ns ticks; bounds and value are tick counts.
class DateStat : public BaseStat {
public:
    DateStat(int64_t min, int64_t max) : Min(min), Max(max), Current(min) {}
    DateStat(int64_t min, int64_t max, int64_t current) : Min(min), Max(max), Current(current) {}

    int64_t Min, Max, Current;

    StatType GetStatType() const override { return StatType::Date; }
    StatValue GetValue() const override { return engine::DateTime(Current); }
    bool SetValue(const StatValue& value) override {
        return Apply(Current, engine::Mathf::Clamp(std::get<engine::DateTime>(value).Ticks(), Min, Max));
    }
};

class BoolStat : public BaseStat {
public:
    explicit BoolStat(bool current = false) : Current(current) {}
    bool Current;

    StatType GetStatType() const override { return StatType::Bool; }
    StatValue GetValue() const override { return Current; }
    bool SetValue(const StatValue& value) override { return Apply(Current, std::get<bool>(value)); }
};

// Text. Container stats (a list, a map, an observable object stored as a serialised string)
// derive from it, answer IsContainer() and rebuild themselves from a loaded string.
class StringStat : public BaseStat {
public:
    explicit StringStat(std::string current = {}) : Current(std::move(current)) {}
    std::string Current;

    StatType GetStatType() const override { return StatType::String; }
    StatValue GetValue() const override { return Current; }
    bool SetValue(const StatValue& value) override { return Apply(Current, std::get<std::string>(value)); }

    virtual bool IsContainer() const { return false; }
    virtual void Reconstruct(const std::string& value) { Current = value; }
};

}  // namespace crayon
