/*
 * A button that shrinks while held and fires on release. OnPointerDown sets isPressed, enter and
 * exit keep isTargeted, and OnPointerUp presses when both are set. Leaving the button ends the
 * interaction, so dragging back in and releasing does nothing.
 */
#include "src/kit/views/tal_button.h"

#include "engine/core/fields.h"

#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"

namespace crayon {

// Allocated once and never deleted, so the event stays usable while other statics are destroyed at
// exit.
engine::Event<>& TalButton::AnyPressed = *new engine::Event<>();

void TalButton::Fields(engine::FieldVisitor& visitor) {
    engine::Button::Fields(visitor);
    visitor.Visit("isTargeted", isTargeted);
    visitor.Visit("isPressed", isPressed);
}

void TalButton::OnPointerDown(const engine::PointerEventData&) {
    if (!IsInteractable()) return;
    isPressed = true;
    ScaleTo(kPressedScale);
}

void TalButton::OnPointerUp(const engine::PointerEventData&) {
    if (!isPressed || !isTargeted) return;
    // Listeners to any button hear of the press before this button's own click handlers run.
    AnyPressed.Invoke();
    Press();
    EndInteraction();
}

void TalButton::OnPointerClick(const engine::PointerEventData&) {
    // The click fires on release instead.
}

void TalButton::OnPointerEnter(const engine::PointerEventData&) { isTargeted = true; }

void TalButton::OnPointerExit(const engine::PointerEventData&) {
    isTargeted = false;
    EndInteraction();
}

void TalButton::EndInteraction() {
    isPressed = false;
    ScaleTo(1);
}

void TalButton::ScaleTo(float scale) {
    // One scale animation at a time, so a quick release does not fight the press.
    if (_scaleTween.IsActive()) _scaleTween.Kill();
    _scaleTween = engine::TransformTweens::Scale(GetTransform(), scale, kScaleDuration);
}

void TalButton::OnDisable() {
    engine::Button::OnDisable();
    if (_scaleTween.IsActive()) _scaleTween.Kill();
    isPressed = false;
    isTargeted = false;
    // A killed tween stops at its current scale, so full size is set directly.
    GetTransform().SetLocalScale(engine::Vector3(1));
}

void TalButton::OnDestroy() {
    if (_scaleTween.IsActive()) _scaleTween.Kill();
}

}  // namespace crayon
