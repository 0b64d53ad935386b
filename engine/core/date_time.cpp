/*
 * Turns calendar dates into a tick count and back, shifts them with clamping, and packs them with
 * their kind into 64 bits. Year, Month, Day and ToString each redo the split from the ticks, as no
 * calendar parts are stored. The arithmetic that shifts a date ends in AddTicks, which keeps the
 * kind.
 */
#include "engine/core/date_time.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;

// Days from 0001-01-01 to the given proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
    static const int kCumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int64_t py = y - 1;
    // Whole years before y, plus their leap days. For 2000-03-01: 729635 + 499 - 19 + 4 = 730119,
    // then 59 + 1 + 0 gives 730179.
    int64_t days = py * 365 + py / 4 - py / 100 + py / 400;
    days += kCumulative[m - 1] + (leap && m > 2 ? 1 : 0) + (d - 1);
    return days;
}

int DaysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) : _kind(kind) {
    assert(year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           "DateTime: date out of range");
    // Only the date is asserted; the time parts are simply added, so hour 24 lands on the next
    // midnight. The LL factors keep the sum in 64 bits.
    _ticks =
        DaysFromCivil(year, month, day) * kTicksPerDay + ((hour * 60LL + minute) * 60LL + second) * kTicksPerSecond;
}

void DateTime::Civil(int& year, int& month, int& day) const {
    int64_t days = _ticks / kTicksPerDay;
    // 400-year cycles of 146097 days, then centuries, 4-year cycles and years.
    int64_t n400 = days / 146097;
    days %= 146097;
    // The last day of a 400-year cycle, 146096, divides to 4 and would start a fifth century;
    // capped at 3, it stays in the cycle's final year. The cap on n1 does the same for day 1460 of
    // a 4-year cycle.
    int64_t n100 = std::min<int64_t>(days / 36524, 3);
    days -= n100 * 36524;
    int64_t n4 = days / 1461;
    days %= 1461;
    int64_t n1 = std::min<int64_t>(days / 365, 3);
    days -= n1 * 365;
    year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
    month = 1;
    while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
    day = static_cast<int>(days) + 1;
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}

DateTime DateTime::AddTicks(int64_t ticks) const {
    int64_t t;
    // On overflow t holds a wrapped value, so the sign of the addend picks the end to clamp to.
    if (__builtin_add_overflow(_ticks, ticks, &t)) t = ticks > 0 ? kMaxTicks : 0;
    if (t < 0) t = 0;
    if (t > kMaxTicks) t = kMaxTicks;
    return DateTime(t, _kind);
}

DateTime DateTime::AddSeconds(double seconds) const {
    double ticks = std::round(seconds * static_cast<double>(kTicksPerSecond));
    // Tested while still a double, since converting a value beyond the int64_t range is undefined.
    if (ticks > static_cast<double>(kMaxTicks)) return DateTime(kMaxTicks, _kind);
    if (ticks < -static_cast<double>(kMaxTicks)) return DateTime(0, _kind);
    return AddTicks(static_cast<int64_t>(ticks));
}

DateTime DateTime::AddMilliseconds(double milliseconds) const { return AddSeconds(milliseconds / 1000.0); }

std::string DateTime::ToString() const {
    int y, m, d;
    Civil(y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", m, d, y, Hour(), Minute(), Second());
    return text;
}

int64_t DateTime::ToBinary() const {
    // Valid ticks stay below 2^62, so the kind's two bits never overlap them.
    uint64_t kind = static_cast<uint64_t>(_kind) << 62;
    return static_cast<int64_t>(kind | static_cast<uint64_t>(_ticks));
}

bool DateTime::FromBinary(int64_t binary, DateTime& out) {
    uint64_t bits = static_cast<uint64_t>(binary);
    int64_t ticks = static_cast<int64_t>(bits & ((1ULL << 62) - 1));
    // Both top-bit patterns 10 and 11 mark a local time (11: ambiguous in a daylight-saving fold).
    auto kind = (bits >> 62) >= 2 ? DateTimeKind::Local : static_cast<DateTimeKind>(bits >> 62);
    // On failure out is left untouched.
    if (!IsValidTicks(ticks)) return false;
    out = DateTime(ticks, kind);
    return true;
}

}  // namespace engine
