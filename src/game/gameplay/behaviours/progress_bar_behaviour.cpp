/*
 * Drives the boost bar's fill and the combo counter beside it. Callers push values through
 * UpdateFillAmount, which replaces the running fill tween and, for a combo dot, refills the
 * remaining wait. One ComboCountDown routine uses up that wait frame by frame, then clears the
 * count and hides the counter. The remaining wait is thus also the sign that a routine is running,
 * so it must be zero or less whenever none is.
 */
#include "src/game/gameplay/behaviours/progress_bar_behaviour.h"

#include <string>

#include "engine/core/content_check.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_tweens.h"
#include "src/game/gameplay/behaviours/level_behaviour.h"

namespace crayon {

void ProgressBarBehaviour::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_fill", _fill);
    visitor.Visit("_comboParent", _comboParent);
    visitor.Visit("_comboText", _comboText);
    visitor.Visit("_comboColors", _comboColors);
    visitor.Visit("_boostIcon", _boostIcon);
    visitor.Visit("_comboWaitDuration", _comboWaitDuration);
}

void ProgressBarBehaviour::CheckContent(engine::ContentCheck& check) const {
    check.NotNegative("_comboWaitDuration", _comboWaitDuration);
}

void ProgressBarBehaviour::Start() {
    if (engine::Image* icon = _boostIcon.Get()) _boostIconStartScale = icon->GetTransform().GetLocalScale();
    if (engine::Text* text = _comboText.Get()) _textStartScale = text->GetTransform().GetLocalScale();
    if (engine::Image* fill = _fill.Get()) fill->SetFillAmount(0);
}

void ProgressBarBehaviour::OnEnable() {
    // The event is static and the handler captures this bar, so OnDisable has to remove it by its
    // token.
    _completeToken = LevelBehaviour::OnComplete.Add([this] { OnLevelComplete(); });
}

void ProgressBarBehaviour::OnDisable() {
    LevelBehaviour::OnComplete.Remove(_completeToken);
    _completeToken = {};
    // The count-down routine stops with the object; a combo left running would never end.
    _currentComboWaitDuration = 0;
    _currentComboCount = 0;
    if (engine::GameObject* parent = _comboParent.Get()) parent->SetActive(false);
}

void ProgressBarBehaviour::OnLevelComplete() {
    // Killed first, or a running tween would go on writing the fill over the zero.
    _fillTween.Kill();
    if (engine::Image* fill = _fill.Get()) fill->SetFillAmount(0);
    BoostIconToggle(false);
}

void ProgressBarBehaviour::BoostIconToggle(bool toggle) {
    if (engine::Image* icon = _boostIcon.Get()) icon->GetGameObject().SetActive(toggle);
}

void ProgressBarBehaviour::UpdateFillAmount(float amount, bool isCombo) {
    _fillTween.Kill();
    if (engine::Image* fill = _fill.Get())
        _fillTween = engine::UiTweens::FillAmount(*fill, amount, 0.1f).SetEase(engine::Ease::Linear);
    if (!isCombo) return;

    // Read before the refill: above zero, a routine is still counting and picks up the new wait;
    // otherwise a new one is started, after the refill so that its loop has time to count.
    const float remaining = _currentComboWaitDuration;
    _currentComboWaitDuration = _comboWaitDuration;
    if (remaining <= 0) StartCoroutine(ComboCountDown());

    // Raised before it is shown, so the first dot reads "1X"; with three colours it takes index 1,
    // and the third dot wraps to index 0.
    ++_currentComboCount;
    if (engine::Text* text = _comboText.Get()) {
        text->SetText(std::to_string(_currentComboCount) + "X");
        // Without colours the counter keeps the colour it was given.
        if (!_comboColors.empty())
            text->SetColor(_comboColors[static_cast<size_t>(_currentComboCount) % _comboColors.size()]);
        // A pulse lasts 0.7 s, and dots arriving meanwhile do not restart it. It works from the
        // scale stored in Start, so repeated pulses cannot make the text grow.
        if (!_comboEffect.IsActive()) {
            engine::Transform& t = text->GetTransform();
            _comboEffect = engine::Sequence::Create()
                               .Append(engine::TransformTweens::Scale(t, _textStartScale * 2.f, 0.2f))
                               .Append(engine::TransformTweens::Scale(t, _textStartScale, 0.5f))
                               .SetTarget(&t);
        }
    }
}

engine::Routine ProgressBarBehaviour::ComboCountDown() {
    if (engine::GameObject* parent = _comboParent.Get()) parent->SetActive(true);
    // With a wait of 2 s, a dot 1.5 s after the first sets the time back to 2, and the combo ends
    // about 3.5 s after it began.
    while (_currentComboWaitDuration > 0) {
        _currentComboWaitDuration -= engine::Time::DeltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    _currentComboCount = 0;
    if (engine::GameObject* parent = _comboParent.Get()) parent->SetActive(false);
}

}  // namespace crayon
