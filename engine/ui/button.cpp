/*
 * Turns pointer events and interactability into a tint on the target graphic, and clicks into
 * listener calls. The pointer handlers only record whether the pointer is down and inside;
 * GetState derives the state from those flags and the groups above, and RefreshTransition applies
 * its color. Code that changes an input of that state calls RefreshTransition afterwards, since
 * nothing here polls.
 */
#include "engine/ui/button.h"

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void Button::Fields(FieldVisitor& visitor) {
    visitor.Visit("interactable", _interactable);
    visitor.Visit("normalColor", _colors.normal);
    visitor.Visit("highlightedColor", _colors.highlighted);
    visitor.Visit("pressedColor", _colors.pressed);
    visitor.Visit("disabledColor", _colors.disabled);
    // Null: the graphic on the button's own object.
    ObjectRef<Graphic> target = _targetSet ? _targetGraphic : ObjectRef<Graphic>();
    visitor.Visit("targetGraphic", target);
    // A null result clears _targetSet and brings back the fallback to the button's own graphic. A
    // target explicitly set to null compares equal here, so it stays set.
    if (target.Get() != _targetGraphic.Get() || (target && !_targetSet)) {
        _targetGraphic = target;
        _targetSet = static_cast<bool>(target);
    }
}

void Button::SetInteractable(bool value) {
    _interactable = value;
    RefreshTransition();
}

bool Button::IsInteractable() const {
    if (!_interactable) return false;
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        CanvasGroup* group = t->GetGameObject().GetComponent<CanvasGroup>();
        // A disabled group is skipped whole, including its ignore flag. An enabled group's own
        // flag is tested before the walk may stop, so ignoring parents never bypasses the group
        // itself.
        if (!group || !group->IsEnabled()) continue;
        if (!group->GetInteractable()) return false;
        if (group->GetIgnoreParentGroups()) break;
    }
    return true;
}

bool Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    _onClick.Invoke();
    return true;
}

Graphic* Button::GetTargetGraphic() const {
    if (_targetSet) return _targetGraphic.Get();
    return GetGameObject().GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* graphic) {
    // The old graphic must be reset before the reference is replaced, or it would keep the tint of
    // the last state.
    if (Graphic* old = GetTargetGraphic(); old && old != graphic) old->SetTint(Color::White());
    _targetGraphic.Reset(graphic);
    // Set even for null, which then means that no graphic is tinted, not that the one on this
    // object is used.
    _targetSet = true;
    RefreshTransition();
}

void Button::SetColors(const ColorBlock& colors) {
    _colors = colors;
    RefreshTransition();
}

Button::State Button::GetState() const {
    if (!IsInteractable()) return State::Disabled;
    // Dragging off a held button drops the pressed look but keeps _pointerDown, so moving back in
    // shows it pressed again.
    if (_pointerDown && _pointerInside) return State::Pressed;
    if (_pointerInside) return State::Highlighted;
    return State::Normal;
}

void Button::RefreshTransition() {
    Graphic* graphic = GetTargetGraphic();
    if (!graphic) return;
    if (!IsActiveAndEnabled()) {
        graphic->SetTint(Color::White());
        return;
    }
    switch (GetState()) {
        case State::Normal: graphic->SetTint(_colors.normal); break;
        case State::Highlighted: graphic->SetTint(_colors.highlighted); break;
        case State::Pressed: graphic->SetTint(_colors.pressed); break;
        case State::Disabled: graphic->SetTint(_colors.disabled); break;
    }
}

void Button::OnPointerDown(const PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left || !IsInteractable()) return;
    _pointerDown = true;
    RefreshTransition();
}

void Button::OnPointerUp(const PointerEventData& eventData) {
    // Interactability isn't checked here, so a button disabled in mid-press still forgets the
    // press on release.
    if (eventData.button != PointerButton::Left) return;
    _pointerDown = false;
    RefreshTransition();
}

void Button::OnPointerClick(const PointerEventData& eventData) {
    if (eventData.button != PointerButton::Left) return;
    Press();
}

void Button::OnPointerEnter(const PointerEventData&) {
    _pointerInside = true;
    RefreshTransition();
}

void Button::OnPointerExit(const PointerEventData&) {
    _pointerInside = false;
    RefreshTransition();
}

void Button::OnEnable() { RefreshTransition(); }

void Button::OnDisable() {
    // Without clearing these flags, a button enabled again would show a stale highlight or press
    // until the next pointer event.
    _pointerDown = false;
    _pointerInside = false;
    if (Graphic* graphic = GetTargetGraphic()) graphic->SetTint(Color::White());
}

}  // namespace engine
