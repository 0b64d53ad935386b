#pragma once

#include <string_view>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace crayon {

class TextData;

// The word that pops up in the middle of the screen: good words for pick-ups, bad words for hits.
class TextUIController : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "TextUIController"; }
    void Fields(engine::FieldVisitor& visitor) override;

    // The word grows in after 0.25 s and shrinks away 1 s after the call (real time), in a
    // random word and colour of `data`.
    void ShowText(const TextData& data);

    engine::ObjectRef<engine::Text> _text;
    // A dark copy drawn behind the word (optional): same word, same scale, its own colour.
    engine::ObjectRef<engine::Text> _shadow;

private:
    // Scales the label and its shadow to `scale` after `delay` seconds of real time.
    void ScaleLater(float delay, float scale);
    void ScaleNow(float scale);
};

}  // namespace crayon
