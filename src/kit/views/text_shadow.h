#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

namespace crayon {

// The soft drop shadow of a text: sits on a Text of its own, placed just before the face and
// nudged down, and mirrors the face's words and font settings whenever the words change (also
// when a remote value replaces them). Colour tags are left out, so the whole shadow keeps its
// own colour under coloured runs. Auto-size is authored on both.
class TextShadow : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "TextShadow"; }
    // Scene setup: "Face", the text this one shadows.
    void Fields(engine::FieldVisitor& visitor) override;

    engine::ObjectRef<engine::Text> Face;

    // The rich text without its <color=…> and </color> tags.
    static std::string WithoutColorTags(std::string_view text);

    void Start() override { Sync(); }
    void LateUpdate() override;

private:
    void Sync();

    std::string _mirrored;
};

}  // namespace crayon
