/*
 * Finds a country's flag by its code, falling back to a default, and picks random codes from the
 * same table.
 */
#include "src/game/screens/leaderboard/country_flags_container.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "src/kit/navigation/models/dictionary_fields.h"

namespace crayon {

void CountryFlagsContainer::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_defaultFlag", _defaultFlag);
    VisitDictionary(visitor, "_flags", _flags);
}

const PictureData& CountryFlagsContainer::GetFlag(std::string_view countryCode) const {
    if (countryCode.empty()) {
        engine::Debug::LogError("Country Code is NULL or EMPTY!!!");
        // This holds capitals, so it takes the lower-casing path and is looked up as "nan";
        // without such an entry the default flag results.
        countryCode = "NaN";
    }
    // Codes are stored in lower case; most callers pass them so, which needs no copy.
    const PictureData* flag = nullptr;
    bool lower = true;
    // The cast matters because isupper is undefined for negative char values.
    for (char c : countryCode)
        if (std::isupper(static_cast<unsigned char>(c))) lower = false;
    if (lower) {
        flag = _flags.Find(std::string(countryCode));
    } else {
        std::string code(countryCode);
        for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        flag = _flags.Find(code);
    }
    return flag ? *flag : _defaultFlag;
}

const std::string& CountryFlagsContainer::GetRandomCountryCode() const {
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    if (_flags.Count() == 0) return none;
    // The upper end has to be exclusive: with 3 entries the index may be 0, 1 or 2.
    int index = engine::Random::Range(0, static_cast<int>(_flags.Count()));
    return (_flags.begin() + index)->first;
}

}  // namespace crayon
