#include "src/gameplay/controllers/text_ui_controller.h"

#include "engine/core/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "src/gameplay/models/text_data.h"

namespace crayon {

namespace {

// Scales the label (and its shadow) to `scale` after `delay` seconds of real time. The delayed
// call belongs to the label's transform, so it ends with the label.
void ScaleLater(engine::Text& label, engine::Text* shadow, float delay, float scale) {
    engine::Transform* t = &label.GetTransform();
    engine::Transform* s = shadow ? &shadow->GetTransform() : nullptr;
    engine::ObjectRef<engine::Transform> shadowRef(s);
    engine::Tween::DelayedCall(delay, [t, shadowRef, scale] {
        engine::TransformTweens::Scale(*t, scale, 0.25f).SetEase(engine::Ease::OutBack);
        if (engine::Transform* st = shadowRef.Get())
            engine::TransformTweens::Scale(*st, scale, 0.25f).SetEase(engine::Ease::OutBack);
    }).SetTarget(t);
}

}  // namespace

void TextUIController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_text", _text);
    visitor.Visit("_shadow", _shadow);
}

void TextUIController::ShowText(const TextData& data) {
    engine::Text* label = _text.Get();
    if (!label) return;
    engine::Text* shadow = _shadow.Get();
    ScaleLater(*label, shadow, 0.25f, 1.35f);
    const std::string& word = data.Text();
    label->SetText(word);
    label->SetColor(data.Color());
    if (shadow) shadow->SetText(word);
    ScaleLater(*label, shadow, 1.f, 0.f);
    // Tweens of the label component itself (a colour fade, if any); the scale tweens belong to
    // its transform and go on.
    engine::Tweens::Kill(label);
}

}  // namespace crayon
