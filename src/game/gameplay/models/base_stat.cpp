/*
 * Names the value types a stat can hold and refuses a typed access with the wrong one, before the
 * value is read or set.
 */
#include "src/game/gameplay/models/base_stat.h"

namespace crayon {

const char* StatTypeName(StatType type) {
    switch (type) {
        case StatType::Int: return "Int32";
        case StatType::Float: return "Single";
        case StatType::Long: return "Int64";
        case StatType::Date: return "DateTime";
        case StatType::Bool: return "Boolean";
        case StatType::String: return "String";
    }
    // Reached only by a number outside the enum.
    return "Unknown";
}

void BaseStat::ValidateType(StatType type) const {
    if (type != GetStatType())
        throw InvalidCastError(std::string("Stat holds ") + StatTypeName(GetStatType()) + ", not " +
                               StatTypeName(type));
}

}  // namespace crayon
