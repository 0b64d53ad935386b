#pragma once

#include <cstdint>
#include <string>

#include "engine/core/time.h"

namespace engine {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar date and time as 100 ns ticks since 0001-01-01 00:00:00, with a kind. Comparison
// looks at the ticks only.
class DateTime {
public:
    static constexpr int64_t kMaxTicks = 3155378975999999999LL;  // 9999-12-31 23:59:59.9999999

    constexpr DateTime() = default;
    constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : _ticks(ticks), _kind(kind) {}
    // Asserts on a date outside 0001-01-01 .. 9999-12-31.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static constexpr DateTime MinValue() { return DateTime(0); }
    static constexpr DateTime MaxValue() { return DateTime(kMaxTicks); }
    static DateTime UtcNow() { return DateTime(Time::UtcNowTicks(), DateTimeKind::Utc); }
    static constexpr DateTime UnixEpoch() { return DateTime(kUnixEpochTicks, DateTimeKind::Utc); }
    static constexpr bool IsValidTicks(int64_t ticks) { return ticks >= 0 && ticks <= kMaxTicks; }

    constexpr int64_t Ticks() const { return _ticks; }
    constexpr DateTimeKind Kind() const { return _kind; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>((_ticks / (kTicksPerSecond * 3600)) % 24); }
    int Minute() const { return static_cast<int>((_ticks / (kTicksPerSecond * 60)) % 60); }
    int Second() const { return static_cast<int>((_ticks / kTicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((_ticks / 10000) % 1000); }

    // Results outside the valid range are clamped to it.
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMilliseconds(double milliseconds) const;

    // General form "G" of the invariant culture: MM/dd/yyyy HH:mm:ss.
    std::string ToString() const;

    // The binary form: kind in the top two bits (00 unspecified, 01 UTC, 10 local), ticks in
    // the low 62 bits.
    int64_t ToBinary() const;
    // False when the ticks of the binary form are not a valid date.
    static bool FromBinary(int64_t binary, DateTime& out);

    constexpr auto operator<=>(const DateTime& other) const { return _ticks <=> other._ticks; }
    constexpr bool operator==(const DateTime& other) const { return _ticks == other._ticks; }

private:
    void Civil(int& year, int& month, int& day) const;

    int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

}  // namespace engine
