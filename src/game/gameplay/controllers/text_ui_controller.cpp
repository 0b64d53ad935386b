#include "src/game/gameplay/controllers/text_ui_controller.h"

#include "engine/core/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "src/game/gameplay/models/text_data.h"

namespace crayon {

void TextUIController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_text", _text);
    visitor.Visit("_shadow", _shadow);
}

void TextUIController::ShowText(const TextData& data) {
    engine::Text* label = _text.Get();
    if (!label) return;
    engine::Text* shadow = _shadow.Get();
    ScaleLater(0.25f, 1.35f);
    const std::string& word = data.Text();
    label->SetText(word);
    label->SetColor(data.Color());
    if (shadow) shadow->SetText(word);
    ScaleLater(1.f, 0.f);
    // Tweens of the label component itself (a colour fade, if any); the scale tweens belong to
    // its transform and go on.
    engine::Tweens::Kill(label);
}

void TextUIController::ScaleLater(float delay, float scale) {
    // The delayed call belongs to this controller, so it ends with it; it captures no more
    // than fits in the call's own storage, so a word popping up allocates nothing.
    engine::Tween::DelayedCall(delay, [this, scale] { ScaleNow(scale); }).SetTarget(this);
}

void TextUIController::ScaleNow(float scale) {
    for (engine::Text* text : {_text.Get(), _shadow.Get()})
        if (text) engine::TransformTweens::Scale(text->GetTransform(), scale, 0.25f).SetEase(engine::Ease::OutBack);
}

}  // namespace crayon
