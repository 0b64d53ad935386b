#pragma once

#include <string>
#include <string_view>

#include "engine/core/fields.h"
#include "src/game/screens/elements/procedural_picture.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"

namespace crayon {

// Lower-case country code to its flag.
using CountryFlagsDictionary = SerializableDictionary<std::string, PictureData>;

// The flags the league table shows (a data asset).
class CountryFlagsContainer {
public:
    void Fields(engine::FieldVisitor& visitor);

    const CountryFlagsDictionary& Flags() const { return _flags; }
    const PictureData& DefaultFlag() const { return _defaultFlag; }

    // The flag of a code, in any case; an empty code is an error and reads as "NaN"; a code
    // without a flag gives the default flag.
    const PictureData& GetFlag(std::string_view countryCode) const;
    // A uniformly random code of the table; "" when the table is empty.
    const std::string& GetRandomCountryCode() const;

    PictureData _defaultFlag;
    CountryFlagsDictionary _flags;
};

}  // namespace crayon
