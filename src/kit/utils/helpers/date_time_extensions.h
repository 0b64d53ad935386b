#pragma once

#include <cstdint>

#include "engine/core/date_time.h"

namespace crayon {

// Unix timestamps to UTC dates.
struct DateTimeExtensions {
    // 1970-01-01 00:00:00 UTC plus the seconds; the minimum date for 0 and below.
    static engine::DateTime FromUnixTimestamp(int seconds);
    // The same epoch plus the milliseconds; the minimum date for 0 and below.
    static engine::DateTime FromUnixTimestamp(int64_t milliseconds);
};

}  // namespace crayon
