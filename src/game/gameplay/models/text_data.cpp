/*
 * Draws a random word and, separately, a random colour from two lists that Fields exposes to a
 * visitor under their member names.
 */
#include "src/game/gameplay/models/text_data.h"

#include "engine/core/random.h"

namespace crayon {

void TextData::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_texts", _texts);
    visitor.Visit("_colors", _colors);
}

const std::string& TextData::Text() const {
    // Static, so the reference returned for an empty list outlives the call.
    static const std::string empty;
    if (_texts.empty()) return empty;
    return _texts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_texts.size())))];
}

engine::Color TextData::Color() const {
    if (_colors.empty()) return engine::Color::White();
    return _colors[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_colors.size())))];
}

}  // namespace crayon
