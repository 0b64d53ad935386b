/*
 * Copies a face text's words and font settings onto the Text component of its own object, removing
 * colour tags when rich text is on. LateUpdate compares the face with _mirrored, the last words
 * copied, and Sync does the whole copy.
 */
#include "src/kit/views/text_shadow.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace crayon {

void TextShadow::Fields(engine::FieldVisitor& visitor) { visitor.Visit("Face", Face); }

std::string TextShadow::WithoutColorTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::string_view rest = text.substr(i);
            size_t end = rest.find('>');
            // A tag without its '>' and any tag other than colour stay:
            // "<b><color=red>Hi</color></b>" becomes "<b>Hi</b>".
            if (end != std::string_view::npos && (rest.starts_with("<color=") || rest.starts_with("</color>"))) {
                i += end + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

void TextShadow::LateUpdate() {
    // Compared every frame, copied only when the words change.
    if (engine::Text* face = Face.Get(); face && face->GetText() != _mirrored) Sync();
}

void TextShadow::Sync() {
    engine::Text* face = Face.Get();
    engine::Text* shadow = GetGameObject().GetComponent<engine::Text>();
    // Without the last test, a face on this same object would lose its own colour tags. _mirrored
    // is still unset here, so LateUpdate tries again.
    if (!face || !shadow || shadow == face) return;
    _mirrored = face->GetText();
    shadow->SetFontName(face->GetFontName());
    shadow->SetFontSize(face->GetFontSize());
    shadow->SetBold(face->GetBold());
    shadow->SetAlignment(face->GetAlignment());
    shadow->SetHorizontalOverflow(face->GetHorizontalOverflow());
    shadow->SetVerticalOverflow(face->GetVerticalOverflow());
    shadow->SetLineSpacing(face->GetLineSpacing());
    shadow->SetRichText(face->GetRichText());
    shadow->SetText(face->GetRichText() ? WithoutColorTags(_mirrored) : _mirrored);
}

}  // namespace crayon
