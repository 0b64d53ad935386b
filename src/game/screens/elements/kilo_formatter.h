#pragma once

#include <cstdint>
#include <string>

namespace crayon {

// The short number form of the coin counts: 9999 shows as 9.999, 12345 as 12.3K, 1250000 as
// 1.2M (one decimal at most, cut, never rounded up). Grouping and decimal marks are both ".".
struct KiloFormatter {
    static std::string KiloFormat(int value);
    // With one more tier, "T", from a million millions on.
    static std::string KiloFormat(int64_t value);
};

}  // namespace crayon
