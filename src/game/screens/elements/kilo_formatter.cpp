#include "src/game/screens/elements/kilo_formatter.h"

#include <limits>

#include "engine/core/text_format.h"

namespace crayon {

namespace {

// "N0" with its grouping mark turned into ".".
std::string Grouped(int64_t value) {
    std::string text = engine::FormatNumber(value, 0);
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// floor(value / divisor * 10) / 10 in "{0:0.#}" followed by the suffix. Whole numbers: the cut
// is exact, with no floating point in between.
std::string Tier(uint64_t value, uint64_t divisor, char suffix) {
    uint64_t tenths = value / (divisor / 10);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + tenths % 10);
    }
    text += suffix;
    return text;
}

std::string Format(int64_t value, bool withTrillions) {
    if (value >= -9999 && value <= 9999) return Grouped(value);
    if (value < 0) {
        // The magnitude as unsigned, so that the most negative value has one too.
        uint64_t magnitude = static_cast<uint64_t>(-(value + 1)) + 1;
        if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return "-" + Format(static_cast<int64_t>(magnitude), withTrillions);
        return "-" + Tier(magnitude, 1000000000000ULL, 'T');
    }
    const uint64_t n = static_cast<uint64_t>(value);
    if (n < 1000000ULL) return Tier(n, 1000ULL, 'K');
    if (n < 1000000000ULL) return Tier(n, 1000000ULL, 'M');
    if (!withTrillions || n < 1000000000000ULL) return Tier(n, 1000000000ULL, 'B');
    return Tier(n, 1000000000000ULL, 'T');
}

}  // namespace

// The 32-bit form has no "T" tier; its smallest value, which has no positive counterpart,
// still reads as its own magnitude.
std::string KiloFormatter::KiloFormat(int value) { return Format(value, false); }

std::string KiloFormatter::KiloFormat(int64_t value) { return Format(value, true); }

}  // namespace crayon
