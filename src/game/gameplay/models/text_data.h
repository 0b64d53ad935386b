#pragma once

#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/mathf.h"

namespace crayon {

// A list of pop-up words and their colours (a data asset: the good words of pick-ups, the bad
// words of hits). Word and colour are drawn independently.
class TextData {
public:
    std::vector<std::string> _texts;
    std::vector<engine::Color> _colors;

    void Fields(engine::FieldVisitor& visitor);

    // A uniformly random word ("" when there is none).
    const std::string& Text() const;
    // A uniformly random colour (white when there is none).
    engine::Color Color() const;
};

}  // namespace crayon
