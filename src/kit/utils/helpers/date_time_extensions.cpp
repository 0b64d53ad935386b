/*
 * Converts Unix timestamps by adding ticks to the epoch; the argument's type alone picks the unit,
 * int for seconds and int64_t for milliseconds.
 */
#include "src/kit/utils/helpers/date_time_extensions.h"

namespace crayon {

engine::DateTime DateTimeExtensions::FromUnixTimestamp(int seconds) {
    if (seconds <= 0) return engine::DateTime(0, engine::DateTimeKind::Utc);
    return engine::DateTime::UnixEpoch().AddTicks(static_cast<int64_t>(seconds) * engine::kTicksPerSecond);
}

engine::DateTime DateTimeExtensions::FromUnixTimestamp(int64_t milliseconds) {
    if (milliseconds <= 0) return engine::DateTime(0, engine::DateTimeKind::Utc);
    // Beyond year 9999 the date stops at the maximum.
    if (milliseconds > (engine::DateTime::kMaxTicks - engine::kUnixEpochTicks) / 10000)
        return engine::DateTime(engine::DateTime::kMaxTicks, engine::DateTimeKind::Utc);
    // The bound above also keeps this product within 64 bits; 1500 ms becomes 15,000,000 ticks.
    return engine::DateTime::UnixEpoch().AddTicks(milliseconds * 10000);
}

}  // namespace crayon
